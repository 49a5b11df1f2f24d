#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one end-to-end script on an X server of its own:
#   run-under-xvfb.sh SCRIPT VANTREL VANTREL_TOOL SOURCE_DIR
# Xvfb picks a free display itself (-displayfd), the script gets DISPLAY and the
# three paths, and the server is stopped afterwards whatever the script did.
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 SCRIPT VANTREL VANTREL_TOOL SOURCE_DIR" >&2
  exit 2
fi
script=$1
shift

for tool in Xvfb xdotool xwininfo xclip jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "e2e: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

state=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-xvfb.XXXXXX")
xvfb_pid=
stop_server() {
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$state"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset \
  3>"$state/display" >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!

# The server writes its display number once it accepts clients.
display=
for _ in $(seq 100); do
  if grep -q '^[0-9][0-9]*$' "$state/display" 2>/dev/null; then
    display=$(head -n1 "$state/display")
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "e2e: Xvfb did not start:" >&2
  cat "$state/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$state/runtime"
# Scripts run side by side: what Qt and openbox keep between runs (the file
# dialog's last folder, the window manager's settings) stays with this one.
export XDG_CONFIG_HOME="$state/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
unset WAYLAND_DISPLAY SESSION_MANAGER

# The script gets less than ctest's 300 s so that this runner always cleans up;
# E2E_SCRIPT_TIMEOUT gives a longer script (a benchmark) its own limit.
limit=${E2E_SCRIPT_TIMEOUT:-240}
timeout --kill-after=5 "$limit" bash "$script" "$@"
rc=$?
[ "$rc" -eq 124 ] && echo "e2e: $(basename "$script") ran out of time ($limit s)" >&2
exit "$rc"
