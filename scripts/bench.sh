#!/usr/bin/env bash
# Builds and runs the benchmarks on demand; each prints its ratio against its baseline.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

# --- score entry: opening a class of 40 on 54,000 score rows, and registering it ----------------
# Goals: opening at most 1.3 times the bare statements; 40 separate commits at least 10 times slower
# than the window's one transaction. The store is made on disk in the build folder.
echo "== score entry"
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ./bench/bench_scoreentry)
