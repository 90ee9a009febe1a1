#!/usr/bin/env bash
# Installs what is missing, builds, puts a sample store beside the program when it has none, and
# starts Kestrova (under a virtual display when there is no screen).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"
EXE_DIR="$BUILD/src"
if [ ! -e "$EXE_DIR/Kestrova.abs" ] && [ -x "$BUILD/tools/kestrova_sample" ]; then
  "$BUILD/tools/kestrova_sample" "$EXE_DIR/Kestrova.abs"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$EXE_DIR/kestrova" "$@"
fi
exec "$EXE_DIR/kestrova" "$@"
