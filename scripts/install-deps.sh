#!/usr/bin/env bash
# Installs the Debian packages Vantrel needs to build, test and run.
# Only missing packages are installed; runs apt as root or through sudo.
set -euo pipefail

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
)
# The second reader of the Access export's tests (mdb-reader) runs under node;
# a node installed otherwise (with its own npm) is left as it is.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# Python's csv module is the independent reader of the UTF-8 CSV export's tests;
# a python3 installed otherwise is left as it is.
command -v python3 >/dev/null 2>&1 || packages+=(python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
