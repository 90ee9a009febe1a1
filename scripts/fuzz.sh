#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a set time.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 60). Prints executions per target.
# Findings are written to build-fuzz/findings/<target>/; a crash fails the script.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-60}"
BUILD="$ROOT/build-fuzz"
"$ROOT/scripts/install-deps.sh"
CXX=clang++-14 CC=clang-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON >/dev/null
targets=$(cd "$ROOT/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$BUILD" --parallel --target $targets
status=0
for t in $targets; do
  corpus="$BUILD/corpus/$t"; findings="$BUILD/findings/$t"
  mkdir -p "$corpus" "$findings"
  [ -d "$ROOT/tests/fuzz/seeds/$t" ] && cp -n "$ROOT/tests/fuzz/seeds/$t"/* "$corpus/" 2>/dev/null || true
  log="$BUILD/$t.log"
  if QT_QPA_PLATFORM=offscreen "$BUILD/tests/$t" -max_total_time="$SECONDS_EACH" -artifact_prefix="$findings/" \
       -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    echo "$t: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') executions in ${SECONDS_EACH} s, no crash"
  else
    echo "$t: FAILED, see $log and $findings"; tail -20 "$log"; status=1
  fi
done
exit $status
