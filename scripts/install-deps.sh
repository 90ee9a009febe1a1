#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrova needs to build, run and test.
# Idempotent: packages already present are skipped; runs apt-get through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc qt6-translations-l10n
  qt6-qpa-plugins libgl-dev
  libsqlite3-dev sqlite3
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  fonts-farsiweb fonts-noto-core
  xvfb xauth poppler-utils mupdf-tools qpdf
  openbox xdotool scrot
  qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev libdeflate-dev zlib1g-dev python3-openpyxl
  g++-mingw-w64-x86-64-posix clang-14 libclang-rt-14-dev clang-format
)

# node and npm from Debian unless some other install already gives them.
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The PDF readers the read-back test runs through node (pdf.js, PDFium), at the versions the lock
# file pins; installed again only when the lock file changes.
READERS="$(cd "$(dirname "$0")/.." && pwd)/tests/pdfreaders"
if ! cmp -s "$READERS/package-lock.json" "$READERS/node_modules/.package-lock.json.installed" 2>/dev/null; then
  npm ci --prefix "$READERS" --omit=optional --no-audit --no-fund --loglevel=error >/dev/null
  cp "$READERS/package-lock.json" "$READERS/node_modules/.package-lock.json.installed"
fi
