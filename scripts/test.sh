#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test under the
# offscreen platform. KESTROVA_SANITIZE=1 builds with AddressSanitizer and UBSan into build-asan/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${KESTROVA_SANITIZE:-0}" = "1" ]; then
  export KESTROVA_BUILD_DIR="${KESTROVA_BUILD_DIR:-$ROOT/build-asan}"
  "$ROOT/scripts/build.sh" -DKESTROVA_WERROR=ON -DKESTROVA_SANITIZE=ON
else
  export KESTROVA_BUILD_DIR="${KESTROVA_BUILD_DIR:-$ROOT/build}"
  "$ROOT/scripts/build.sh" -DKESTROVA_WERROR=ON
fi
cd "$KESTROVA_BUILD_DIR"
# Qt and fontconfig keep caches until exit; leaks are not what the sanitizer build looks for.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
# A short fuzzing pass over every libFuzzer target (KESTROVA_FUZZ_SECONDS=0 skips it).
FUZZ_SECONDS="${KESTROVA_FUZZ_SECONDS:-15}"
if [ "$FUZZ_SECONDS" != "0" ] && [ "${KESTROVA_SANITIZE:-0}" != "1" ] && [ $# -eq 0 ]; then
  "$ROOT/scripts/fuzz.sh" "$FUZZ_SECONDS"
fi
