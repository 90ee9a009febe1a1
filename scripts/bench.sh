#!/usr/bin/env bash
# Runs the benchmarks on demand (never in CI). Each prints its figures and, on its last line, the
# ratio against its named baseline. Usage: scripts/bench.sh [--cores N] [name...]
#   names: startup merge report_pdf import scoreentry scale commands overview xlsx integrity
#          sentence_rank trend (none: all)
#   --cores N: every figure on the first N cores only (taskset), as on a small school computer;
#   without it, on all cores. The machine's load is printed before each figure.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build-bench}"
CORES=""
if [ "${1:-}" = "--cores" ]; then
  CORES="${2:?--cores needs a number}"
  [[ "$CORES" =~ ^[1-9][0-9]*$ ]] || { echo "--cores needs a number" >&2; exit 2; }
  shift 2
fi
if [ -z "${KESTROVA_BENCH_PINNED:-}" ]; then
  # The build uses every core; only the figures are pinned.
  KESTROVA_BUILD_DIR="$BUILD" KESTROVA_BUILD_TYPE=Release "$ROOT/scripts/build.sh" >/dev/null
  if [ -n "$CORES" ]; then
    KESTROVA_BENCH_PINNED=1 exec taskset -c "0-$((CORES - 1))" "$0" --cores "$CORES" "$@"
  fi
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
SELECTED="$*"
want() { [ -z "$SELECTED" ] || [[ " ${SELECTED} " == *" $1 "* ]]; }
# What the figures ran on: the cores they may use and the machine's load as they start.
note() { echo "$1: on $(nproc) of $(nproc --all) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"; }

# Milliseconds from the moment the process is started to its first paint, as it prints them.
first_paint_ms() {
  KESTROVA_T0=$(date +%s%N) "$@" 2>/dev/null | tail -1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

if want startup; then
  # Start-up to the main window's first paint on an extracted store against two floors: a bare
  # window doing the same work (the same commands and pictures, the same welcome text in the same
  # faces, Qt Widgets alone), and a bare window painting one line of Persian in one face. In turns,
  # 31 runs each, medians (the first start of each is left out: file caches).
  note startup
  STORE_DIR=$(mktemp -d)
  "$BUILD/bench/bench_scale" store 1 "$STORE_DIR/Kestrova.abs" >/dev/null 2>&1 # a store after an extraction
  "$BUILD/bench/bench_startup_app" --welcome >"$STORE_DIR/welcome.html"
  app=("$BUILD/bench/bench_startup_app" "$STORE_DIR/Kestrova.abs")
  same=("$BUILD/bench/bench_startup_bare" "$STORE_DIR/welcome.html")
  line=("$BUILD/bench/bench_startup_bare" line)
  first_paint_ms "${app[@]}" >/dev/null
  first_paint_ms "${same[@]}" >/dev/null
  first_paint_ms "${line[@]}" >/dev/null
  app_runs=() same_runs=() line_runs=() new_runs=()
  for _ in $(seq 31); do
    app_runs+=("$(first_paint_ms "${app[@]}")")
    same_runs+=("$(first_paint_ms "${same[@]}")")
    line_runs+=("$(first_paint_ms "${line[@]}")")
  done
  for _ in $(seq 5); do
    rm -rf "$STORE_DIR/new" && mkdir "$STORE_DIR/new"
    new_runs+=("$(first_paint_ms "$BUILD/bench/bench_startup_app" "$STORE_DIR/new/Kestrova.abs")")
  done
  rm -rf "$STORE_DIR"
  app=$(printf '%s\n' "${app_runs[@]}" | median)
  same=$(printf '%s\n' "${same_runs[@]}" | median)
  line=$(printf '%s\n' "${line_runs[@]}" | median)
  first=$(printf '%s\n' "${new_runs[@]}" | median)
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
  echo "startup: first start on a new store ${first} ms; against the one-line floor (${line} ms):" \
       "ratio $(ratio "$app" "$line")"
  echo "startup: process start to first paint (medians): kestrova ${app} ms on an extracted store," \
       "bare window doing the same work ${same} ms, ratio $(ratio "$app" "$same") (goal <= 1.25)"
fi

if want merge; then
  note merge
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

  # Against the running Chromium, the program running too: the same report run nine times in one
  # process after a first (the faces loaded, as after an earlier report; the text laid out anew
  # each time), best and median, the file written and synced each time (Chromium hands its PDF
  # back over the socket and writes nothing).
  local running running_best running_median
  running=$("$bench" running "$work/Kestrova.abs" "$work/running.pdf" 9)
  running_best=${running% *}
  running_median=${running#* }

  # What the text layer adds per page, in one process against Qt's writer alone.
  "$bench" layer "$work/Kestrova.abs"
  echo "report_pdf: pages kestrova $(pdfinfo "$work/kestrova.pdf" | awk '/^Pages/{print $2}')," \
       "chromium $(pdfinfo "$work/chromium.pdf" | awk '/^Pages/{print $2}')," \
       "chromium over DevTools $(pdfinfo "$work/devtools.pdf" | awk '/^Pages/{print $2}')"
  echo "report_pdf: kestrova ${ours}s, chromium ${theirs}s (best whole-process times)," \
       "running chromium ${live}s (best page load and print over DevTools)"
  echo "report_pdf: against the running chromium, whole kestrova processes (${ours}s): $(echo "scale=1; $live / $ours" | bc)x;" \
       "kestrova running: best ${running_best}s, median ${running_median}s"
  echo "report_pdf: kestrova ${ours}s; chromium cold ${theirs}s, ratio $(echo "scale=1; $theirs / $ours" | bc)x;" \
       "running chromium over DevTools ${live}s against kestrova running ${running_best}s," \
       "ratio $(echo "scale=1; $live / $running_best" | bc)x (goals: >= 10x cold; running, >= 15x on all cores and >= 10x on 2)"
}

if want report_pdf; then
  note report_pdf
  report_pdf
fi

if want import; then
  note import
  # Extraction import: 54,000 score rows through the import vs a bare SQLite bulk insert (goal <= 1.5).
  "$BUILD/bench/bench_import_scores"
fi

if want scoreentry; then
  note scoreentry
  # A class of 42 on an extracted 1x store: registering vs a bare prepared UPDATE of the same rows in
  # one transaction (goal <= 1.5), 42 commits vs that transaction, and opening and painting the
  # window vs a bare QTableView over the same SELECT (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_scoreentry)
fi

if want scale; then
  note scale
  # 1x, 10x and 30x stores through the real extraction; class-level work 30x/1x (goal <= 1.3),
  # whole-school peak memory 30x/1x (goal <= 1.3), N workers vs one (goal >= 0.6 x min(N, 8)).
  (cd "$BUILD" && ./bench/bench_scale)
fi

if want commands; then
  note commands
  # Every command a user starts, driven through its windows on the 1x and 30x stores: its time and
  # the longest the window's event loop went unanswered (goal < 200 ms).
  STORE_DIR=$(mktemp -d "$BUILD/commands-stores-XXXXXX")
  "$BUILD/bench/bench_scale" store 1 "$STORE_DIR/1x.abs" >/dev/null 2>&1
  "$BUILD/bench/bench_scale" store 30 "$STORE_DIR/30x.abs" >/dev/null 2>&1
  (cd "$BUILD" && ./bench/bench_commands "$STORE_DIR/1x.abs" "$STORE_DIR/30x.abs" 2>/dev/null)
  rm -rf "$STORE_DIR"
fi

if want overview; then
  note overview
  # The class overview of 40 pupils x 12 courses opened and painted, against a bare QTableView over
  # the same score rows painted (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_overview)
fi

if want xlsx; then
  note xlsx
  # The whole-school spreadsheet of the 10x store (as bench_scale builds it), against bare libxlsxwriter
  # writing the same cells (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_xlsx)
fi

if want integrity; then
  note integrity
  # The integrity check made before merges, whole-school runs and an extraction's backup, against the
  # backup those commands make of the same store, 1x and 10x (goal <= 1.5).
  (cd "$BUILD" && ./bench/bench_integrity)
fi

if want sentence_rank; then
  note sentence_rank
  # What is waited at the first letter typed in a course of the 30x school, its sentence counts read
  # meanwhile on the score window's reader thread, against a bare reading of the same course's rows.
  (cd "$BUILD" && ./bench/bench_sentence_rank 30)
fi

if want trend; then
  note trend
  # The trend tab of 40 pupils x 12 courses x 3 turns read and painted, against a bare QTableView over the
  # same score rows.
  (cd "$BUILD" && ./bench/bench_trend)
fi
