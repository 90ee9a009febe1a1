#!/usr/bin/env bash
# Runs the benchmarks on demand (never in CI). Each prints its figure and the ratio against its
# named baseline. Usage: scripts/bench.sh [name...]   names: startup merge report_pdf import scoreentry scale
# overview xlsx integrity sentence_rank trend (none: all)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build-bench}"
KESTROVA_BUILD_DIR="$BUILD" KESTROVA_BUILD_TYPE=Release "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
want() { [ $# -eq 0 ] || [[ " ${SELECTED} " == *" $1 "* ]]; }
SELECTED="$*"

# Milliseconds from the moment the process is started to its first paint, as it prints them.
first_paint_ms() {
  KESTROVA_T0=$(date +%s%N) "$@" 2>/dev/null | tail -1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

if [ -z "$SELECTED" ] || want startup; then
  # Start-up to the main window's first paint against a bare window painting one line of Persian in
  # the same face, in turns, 21 runs each (the first start of each is left out: file caches).
  STORE_DIR=$(mktemp -d)
  "$BUILD/bench/bench_scale" store 1 "$STORE_DIR/Kestrova.abs" >/dev/null 2>&1 # a store after an extraction
  first_paint_ms "$BUILD/bench/bench_startup_app" "$STORE_DIR/Kestrova.abs" >/dev/null
  first_paint_ms "$BUILD/bench/bench_startup_bare" >/dev/null
  app_runs=() bare_runs=() new_runs=()
  for _ in $(seq 21); do
    app_runs+=("$(first_paint_ms "$BUILD/bench/bench_startup_app" "$STORE_DIR/Kestrova.abs")")
    bare_runs+=("$(first_paint_ms "$BUILD/bench/bench_startup_bare")")
  done
  for _ in $(seq 5); do new_runs+=("$(first_paint_ms "$BUILD/bench/bench_startup_app")"); done
  rm -rf "$STORE_DIR"
  app=$(printf '%s\n' "${app_runs[@]}" | median)
  bare=$(printf '%s\n' "${bare_runs[@]}" | median)
  first=$(printf '%s\n' "${new_runs[@]}" | median)
  echo "startup: process start to first paint (medians): kestrova ${app} ms on an extracted store" \
       "(first start, new store: ${first} ms), bare window painting one line of Persian ${bare} ms," \
       "ratio $(awk -v a="$app" -v b="$bare" 'BEGIN {printf "%.2f", a / b}') (goal <= 1.3)"
fi

if [ -z "$SELECTED" ] || want merge; then
  "$BUILD/bench/bench_merge"
fi

# Wall time of one command in seconds, output discarded.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000000" | bc
}

# The smallest of n runs.
best_of() {
  local n=$1 best="" t
  shift
  for _ in $(seq "$n"); do
    t=$(seconds "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# --- report_pdf: a class of 40 pupils x 10 courses to PDF, against headless Chromium printing the
# same pages from HTML. Both are timed as whole processes. Goal: at least 10 times faster.
report_pdf() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  command -v bc >/dev/null || { $sudo apt-get update -qq; $sudo apt-get install -y -qq --no-install-recommends bc; }
  if ! command -v chromium >/dev/null; then
    echo "report_pdf: installing chromium for the baseline (not part of the default install)"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends chromium
  fi
  local work bench
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  bench="$BUILD/bench/bench_report_pdf"
  "$bench" make "$work/Kestrova.abs"
  "$bench" html "$work/Kestrova.abs" "$work/class.html"
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  chrome() {
    local profile
    profile=$(mktemp -d "$work/profile.XXXX")
    chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update \
      --disable-sync --user-data-dir="$profile" "${sandbox[@]}" --no-pdf-header-footer \
      --print-to-pdf="$work/chromium.pdf" "file://$work/class.html"
  }
  "$bench" pdf "$work/Kestrova.abs" "$work/kestrova.pdf" # warm the file cache
  local ours theirs
  ours=$(best_of 5 "$bench" pdf "$work/Kestrova.abs" "$work/kestrova.pdf")
  theirs=$(best_of 3 chrome)

  # Second baseline: a Chromium already running, driven over its DevTools protocol; only the page
  # load and the print are timed (bench/devtools_print.py, standard-library Python).
  local profile pid port="" live
  profile=$(mktemp -d "$work/profile.XXXX")
  chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --user-data-dir="$profile" "${sandbox[@]}" --remote-debugging-port=0 about:blank \
    >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$profile/DevToolsActivePort" ] && port=$(head -1 "$profile/DevToolsActivePort") && break
    sleep 0.1
  done
  live=$(python3 "$ROOT/bench/devtools_print.py" "$port" "file://$work/class.html" "$work/devtools.pdf" 5)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  # What the text layer adds per page, in one process against Qt's writer alone.
  "$bench" layer "$work/Kestrova.abs"
  echo "report_pdf: pages kestrova $(pdfinfo "$work/kestrova.pdf" | awk '/^Pages/{print $2}')," \
       "chromium $(pdfinfo "$work/chromium.pdf" | awk '/^Pages/{print $2}')," \
       "chromium over DevTools $(pdfinfo "$work/devtools.pdf" | awk '/^Pages/{print $2}')"
  echo "report_pdf: kestrova ${ours}s, chromium ${theirs}s (best whole-process times)," \
       "running chromium ${live}s (best page load and print over DevTools)"
  echo "report_pdf: kestrova ${ours}s; chromium cold ${theirs}s, ratio $(echo "scale=1; $theirs / $ours" | bc)x;" \
       "running chromium over DevTools ${live}s, ratio $(echo "scale=1; $live / $ours" | bc)x (goal >= 10x each)"
}

if [ -z "$SELECTED" ] || want report_pdf; then
  report_pdf
fi

if [ -z "$SELECTED" ] || want import; then
  # Extraction import: 54,000 score rows through the import vs a bare SQLite bulk insert (goal <= 1.5).
  "$BUILD/bench/bench_import_scores"
fi

if [ -z "$SELECTED" ] || want scoreentry; then
  # A class of 42 on an extracted 1x store: registering (42 commits vs the one transaction, goal >= 10)
  # and opening and painting the window vs a bare QTableView over the same SELECT (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_scoreentry)
fi

if [ -z "$SELECTED" ] || want scale; then
  # 1x, 10x and 30x stores through the real extraction; class-level work 30x/1x (goal <= 1.3),
  # whole-school peak memory 30x/1x (goal <= 1.3), N workers vs one (goal >= 0.6 x min(N, 8)).
  (cd "$BUILD" && ./bench/bench_scale)
fi

if [ -z "$SELECTED" ] || want overview; then
  # The class overview of 40 pupils x 12 courses opened and painted, against a bare QTableView over
  # the same score rows painted (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_overview)
fi

if [ -z "$SELECTED" ] || want xlsx; then
  # The whole-school spreadsheet of the 10x store (as bench_scale builds it), against bare libxlsxwriter
  # writing the same cells (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_xlsx)
fi

if [ -z "$SELECTED" ] || want integrity; then
  # The integrity check made before merges, whole-school runs and an extraction's backup, against the
  # backup those commands make of the same store, 1x and 10x (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_integrity)
fi

if [ -z "$SELECTED" ] || want sentence_rank; then
  # The sentences of a course of the 30x school ranked by a row's level, against a bare reading of the
  # same course's score rows.
  (cd "$BUILD" && ./bench/bench_sentence_rank 30)
fi

if [ -z "$SELECTED" ] || want trend; then
  # The trend tab of 40 pupils x 12 courses x 3 turns read and painted, against a bare QTableView over the
  # same score rows.
  (cd "$BUILD" && ./bench/bench_trend)
fi
