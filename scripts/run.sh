#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Vantrel in the current directory (its settings, lists and default
# library are files there). It needs a display to show its windows in.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/vantrel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run 'make run' in a desktop session, over 'ssh -X', or as 'xvfb-run make run'." >&2
  exit 1
fi
# make run asks this before it builds, so the answer comes at once.
[ "${1:-}" == "--check-display" ] && exit 0
exec "$bin" --data-folder "$PWD" "$@"
