#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Vantrel needs to build, test and run (with the
# screen reader and accessibility bus its accessibility tests listen through), and the
# node packages one test reads with (tests/node, at the versions its lock pins).
# Only what is missing is installed; runs apt as root or through sudo.
#   --format   installs clang-format alone (for make format; CI does not need it)
set -euo pipefail
cd "$(dirname "$0")/.."

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${1:-}" = "--format" ]; then
  install_missing clang-format
  exit 0
fi

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  nlohmann-json3-dev libssl-dev
  xvfb xauth xdotool xclip imagemagick x11-utils jq poppler-utils
  openbox
  fonts-liberation fonts-dejavu-core adwaita-icon-theme
  mdbtools
  desktop-file-utils appstream librsvg2-bin
  # the library file type as the desktop sees it (update-mime-database, xdg-mime, gio)
  shared-mime-info xdg-utils libglib2.0-bin
  # make package: CPack tells the binaries from the other files with it;
  # lintian checks the package it makes
  file lintian
  # the screen reader and accessibility bus the accessibility tests listen through
  orca python3-pyatspi at-spi2-core dbus dbus-x11
  # the labels' barcodes (libzint) and the reader their tests check them with (zbarimg);
  # the inventory charts (Qt Charts, which needs Qt's OpenGL headers)
  libzint-dev qt6-charts-dev libqt6opengl6-dev zbar-tools
)
# The second reader of the Access export's tests (mdb-reader) runs under node;
# a node installed otherwise (with its own npm) is left as it is.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# Python's csv module is the independent reader of the UTF-8 CSV export's tests;
# a python3 installed otherwise is left as it is.
command -v python3 >/dev/null 2>&1 || packages+=(python3)

install_missing "${packages[@]}"

# mdb-reader, exactly as tests/node/package-lock.json pins it, in tests/node/node_modules
# where the test's reader script finds it; again only when the lock changes. The stamp
# is written last, so an interrupted install is redone rather than trusted.
node_dir=tests/node
stamp=$node_dir/node_modules/.vantrel-lock
if ! cmp -s "$node_dir/package-lock.json" "$stamp"; then
  echo "Installing the node packages of $node_dir"
  rm -f "$stamp"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$node_dir/package-lock.json" "$stamp"
fi
