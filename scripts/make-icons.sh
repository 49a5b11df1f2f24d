#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's icon (data/icons/org.vantrel.Vantrel.svg) into the PNGs
# kept beside it (data/icons/NxN.png), which the desktop and the window use.
# Run it after changing the SVG and commit the PNGs it writes; it needs
# rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
svg="$here/data/icons/org.vantrel.Vantrel.svg"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$here/data/icons/${size}x${size}.png"
done
echo "icons written to $here/data/icons"
