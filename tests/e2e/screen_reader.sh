# SPDX-License-Identifier: GPL-3.0-or-later
# The accessibility bus and a screen reader for the end-to-end scripts, on top
# of lib.sh:  . "$(dirname "$0")/screen_reader.sh"  after lib.sh and e2e_init.
#
# start_accessibility_bus gives the script a D-Bus session of its own with the
# AT-SPI bus on it and makes the program export its accessibility tree there
# (Qt does so only when asked or when a screen reader runs). start_orca starts
# Debian's Orca on that bus without sound or braille; every "SPEECH OUTPUT:"
# line of its debug log is what it would say, which spoken_since and
# wait_spoken read. atspi_tree.py (beside this file) reads the tree itself.
#
# Orca's --replace ends every other Orca of the user by name, and without it
# Orca refuses to start beside another: it runs in a process namespace of its
# own (unshare), where it sees none but itself.

A11Y_PIDS=()
A11Y_PYTHON=/usr/bin/python3  # Debian's, which has pyatspi (not a python3 found first on PATH)
ATSPI_TREE="$(dirname "${BASH_SOURCE[0]}")/atspi_tree.py"

a11y_cleanup() {
  local pid
  for pid in "${A11Y_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${A11Y_PIDS[@]}"; do
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  done
}

start_accessibility_bus() {
  local tool
  for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher orca unshare; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
  done
  "$A11Y_PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed (scripts/install-deps.sh installs it)"
  E2E_CLEANUP_HOOKS+=(a11y_cleanup)
  # Orca's settings and caches, and the buses' sockets, in the script's own folders.
  A11Y_HOME="$E2E_BASE/a11y-home"
  mkdir -p "$A11Y_HOME"
  dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$LOGS/bus.address" 4>"$LOGS/bus.pid" 2>"$LOGS/bus.log" || fail "no D-Bus session: $(cat "$LOGS/bus.log")"
  A11Y_PIDS+=("$(cat "$LOGS/bus.pid")")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$LOGS/bus.address")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$LOGS/at-spi.log" 2>&1 &
  A11Y_PIDS+=("$!")
  wait_for "the AT-SPI bus" a11y_bus_ready
  # The program exports its tree whether or not a screen reader has asked yet.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
}

a11y_bus_ready() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}

# Starts Orca and waits until it listens; its log is $ORCA_LOG. Orca writes
# its debug log through an ordinary buffered file, so that what it said shows
# there only kilobytes later: it is run with that one file line-buffered.
start_orca() {
  ORCA_LOG="$LOGS/orca.log"
  HOME="$A11Y_HOME" XDG_CONFIG_HOME="$A11Y_HOME/config" XDG_DATA_HOME="$A11Y_HOME/data" \
    XDG_CACHE_HOME="$A11Y_HOME/cache" ORCA_LOG="$ORCA_LOG" \
    unshare --pid --fork --kill-child --mount-proc "$A11Y_PYTHON" -c '
import builtins, os, runpy, sys
log, plain_open = os.environ["ORCA_LOG"], builtins.open
def line_buffered_log(file, mode="r", *rest, **options):
    if file == log and "w" in mode:
        return plain_open(file, mode, 1)
    return plain_open(file, mode, *rest, **options)
builtins.open = line_buffered_log
sys.argv = ["orca", "--replace", "-d", "speech", "-d", "braille", "--debug-file=" + log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
' >"$LOGS/orca.out" 2>&1 &
  A11Y_PIDS+=("$!")
  wait_for "Orca started" grep -qs 'ORCA: Starting registry' "$ORCA_LOG"
  SPEECH_MARK=0
}

# What Orca said, one utterance a line, without its voice settings.
spoken() {
  sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" "$ORCA_LOG"
}

# Marks the present end of what was said; spoken_since MARK prints what came after.
speech_mark() {
  SPEECH_MARK=$(spoken | wc -l)
}

spoken_since() {  # MARK
  spoken | tail -n +"$(($1 + 1))"
}

spoken_since_matches() {  # MARK REGEX
  spoken_since "$1" | grep -Eq -- "$2"
}

# Waits until Orca has said a line matching REGEX since the mark.
wait_spoken() {  # REGEX [WHAT]
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until spoken_since_matches "$SPEECH_MARK" "$1"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "  said since the mark:" >&2
      spoken_since "$SPEECH_MARK" | sed 's/^/    /' >&2
      fail "${2:-Orca} did not say /$1/ within $E2E_TIMEOUT s"
    fi
    sleep 0.1
  done
}

# Waits until Orca has worked off what it was told: its log stops growing for
# half a second. A key pressed while Orca still works through a burst of
# events (a record shown changes some thirty fields) can leave Orca and the
# accessibility registry waiting on each other for many seconds, so the walk
# presses its keys only while Orca listens.
orca_idle() {
  local size
  size=$(stat -c %s "$ORCA_LOG")
  if [ "$size" == "${ORCA_LAST_SIZE:-}" ]; then
    ORCA_QUIET=$((ORCA_QUIET + 1))
  else
    ORCA_QUIET=0
    ORCA_LAST_SIZE=$size
  fi
  [ "$ORCA_QUIET" -ge 5 ]
}

wait_orca_idle() {
  ORCA_QUIET=0
  ORCA_LAST_SIZE=
  wait_for "Orca idle" orca_idle
}

# Presses keys on WID as `keys` does, once Orca is idle.
heard_keys() {  # WID KEY...
  wait_orca_idle
  keys "$@"
}

# The program's accessibility tree as atspi_tree.py prints it.
atspi() {  # ARGS...
  "$A11Y_PYTHON" "$ATSPI_TREE" "$@"
}
