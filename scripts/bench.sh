#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its ratio against its named baseline.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

# Extraction import: 54,000 score rows through the import vs a bare SQLite bulk insert (goal: ratio <= 1.5).
echo "== import of a large school's score sheet =="
"$BUILD/bench/bench_import_scores"
