#!/usr/bin/env bash
# Starts Vantrel in the current directory (its settings, lists and default
# library are files there). Without a display it starts under Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/vantrel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; starting Vantrel under Xvfb (display :99)." >&2
  exec xvfb-run -n 99 -s "-screen 0 1366x768x24" "$bin" "$@"
fi
exec "$bin" "$@"
