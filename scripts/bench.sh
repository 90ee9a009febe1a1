#!/usr/bin/env bash
# Runs the benchmarks on demand (never in CI). Each prints its figure and the ratio against its
# named baseline. Usage: scripts/bench.sh [name...]   (no name: all)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build-bench}"
KESTROVA_BUILD_DIR="$BUILD" KESTROVA_BUILD_TYPE=Release "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
want() { [ $# -eq 0 ] || [[ " ${SELECTED} " == *" $1 "* ]]; }
SELECTED="$*"

# median wall time in ms of N runs of a command
median_ms() {
  local n=$1; shift
  local times=()
  for _ in $(seq "$n"); do
    local s e
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    times+=($(( (e - s) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

if [ -z "$SELECTED" ] || want startup; then
  STORE_DIR=$(mktemp -d)
  "$BUILD/bench/bench_startup_app" "$STORE_DIR/Kestrova.abs" >/dev/null 2>&1 # first start creates it
  app=$(median_ms 21 "$BUILD/bench/bench_startup_app" "$STORE_DIR/Kestrova.abs")
  first=$(median_ms 5 "$BUILD/bench/bench_startup_app")
  bare=$(median_ms 21 "$BUILD/bench/bench_startup_bare")
  rm -rf "$STORE_DIR"
  echo "startup: process start to main window shown: kestrova ${app} ms (first start, new store: ${first} ms)," \
       "bare Qt window ${bare} ms, ratio $(awk -v a="$app" -v b="$bare" 'BEGIN {printf "%.2f", a / b}') (goal <= 1.3)"
fi

if [ -z "$SELECTED" ] || want merge; then
  "$BUILD/bench/bench_merge"
fi
