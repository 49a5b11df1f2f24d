# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the end-to-end scripts: the real program in an empty directory,
# driven through xdotool on the X server that run-under-xvfb.sh started.
# Usage in a script:   . "$(dirname "$0")/lib.sh"; e2e_init "$@"
# E2E_KEEP=1 keeps the program's directory, the logs and screenshots of a
# passing run too (a failing run always keeps them).
# No window manager runs, so windows are found by pid and title and given the
# keyboard with `xdotool windowfocus`. Every wait polls against a deadline.
#
# Functions that find something set a global (WID, MAIN_WID, PID) instead of
# printing it, so that a failure inside them ends the script, not a subshell.

set -u

E2E_TIMEOUT=${E2E_TIMEOUT:-20}  # seconds any single wait may take
E2E_PIDS=()
E2E_FAILED=0
E2E_CLEANUP_HOOKS=()  # functions run at the end, after the program was stopped

e2e_init() {
  if [ $# -ne 3 ]; then
    echo "usage: $0 VANTREL VANTREL_TOOL SOURCE_DIR" >&2
    exit 2
  fi
  VANTREL=$(readlink -f "$1")
  TOOL=$(readlink -f "$2")
  SRC=$(readlink -f "$3")
  E2E_NAME=$(basename "$0" .sh)
  E2E_BASE=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-$E2E_NAME.XXXXXX")
  WORK="$E2E_BASE/work"  # the program's current directory: nothing else goes here
  LOGS="$E2E_BASE/logs"
  mkdir "$WORK" "$LOGS"
  cd "$WORK" || exit 1
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  [ -x "$VANTREL" ] || fail "program not found: $1"
  [ -x "$TOOL" ] || fail "vantrel-tool not found: $2"
  E2E_START=$(date +%s)
}

e2e_cleanup() {
  local rc=$? pid
  for pid in "${E2E_PIDS[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      echo "e2e: vantrel (pid $pid) still running at the end; killed" >&2
      kill -9 "$pid" 2>/dev/null
    fi
  done
  local hook
  for hook in "${E2E_CLEANUP_HOOKS[@]}"; do "$hook"; done
  if [ "$rc" -eq 0 ] && [ "$E2E_FAILED" -eq 0 ]; then
    echo "PASS: $E2E_NAME ($(($(date +%s) - E2E_START)) s)"
    if [ "${E2E_KEEP:-}" == 1 ]; then
      echo "e2e: files kept in $E2E_BASE" >&2
    else
      rm -rf "$E2E_BASE"
    fi
  else
    echo "e2e: files kept in $E2E_BASE (work/ is the program's directory, logs/ has output and screenshots)" >&2
  fi
}

# --- failures and assertions ------------------------------------------------

fail() {
  E2E_FAILED=1
  echo "FAIL: $E2E_NAME: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null 2>&1; then
    import -window root "$LOGS/failure.png" 2>/dev/null &&
      echo "  screen at the failure: $LOGS/failure.png" >&2
  fi
  local log
  for log in "$LOGS"/vantrel-*.log; do
    [ -s "$log" ] || continue
    echo "  --- $(basename "$log") (last lines) ---" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
  done
  exit 1
}

assert_eq() {  # EXPECTED ACTUAL WHAT
  [ "$1" == "$2" ] || fail "$3: expected '$1', got '$2'"
}

assert_match() {  # REGEX ACTUAL WHAT
  [[ $2 =~ $1 ]] || fail "$3: '$2' does not match /$1/"
}

assert_file_size() {  # FILE BYTES
  [ -f "$1" ] || fail "$1 was not written"
  local size
  size=$(stat -c %s "$1")
  [ "$size" -eq "$2" ] || fail "$1 is $size bytes, expected $2"
}

# Compares a file byte for byte with a file holding the expected bytes; on a
# difference prints both as escaped text.
assert_same_bytes() {  # EXPECTED_FILE ACTUAL_FILE
  [ -f "$2" ] || fail "$2 was not written"
  if ! cmp -s "$1" "$2"; then
    echo "expected $(basename "$2"):" >&2
    od -c "$1" | head -n 40 >&2
    echo "actual $(basename "$2"):" >&2
    od -c "$2" | head -n 40 >&2
    fail "$2 differs from the expected bytes ($(cmp "$1" "$2" 2>&1))"
  fi
}

# --- the program ------------------------------------------------------------

E2E_RUNS=0
# Starts the program in $WORK; sets PID.
start_vantrel() {
  E2E_RUNS=$((E2E_RUNS + 1))
  (cd "$WORK" && exec "$VANTREL") >"$LOGS/vantrel-$E2E_RUNS.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}

# Waits until the process has ended and checks that it ended normally.
wait_exit() {  # PID [TIMEOUT]
  local pid=$1 deadline=$(($(date +%s) + ${2:-$E2E_TIMEOUT})) rc
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "vantrel (pid $pid) did not end within ${2:-$E2E_TIMEOUT} s"
    sleep 0.1
  done
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "vantrel (pid $pid) ended with exit status $rc"
}

# Polls until the command succeeds.
wait_for() {  # WHAT CMD...
  local what=$1 deadline=$(($(date +%s) + E2E_TIMEOUT))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$what: not reached within $E2E_TIMEOUT s"
    sleep 0.1
  done
}

# --- dates ------------------------------------------------------------------

# Today as the program writes a loan date (local time, mm-dd-yyyy).
today() {
  date +%m-%d-%Y
}

# Checks a date the program wrote during an action begun on BEFORE (the date
# taken just before it): it can only be that day or today, the day it is now,
# so a run across midnight passes too.
assert_date_of_action() {  # BEFORE ACTUAL WHAT
  [ "$2" == "$1" ] || [ "$2" == "$(today)" ] || fail "$3: '$2' is neither $1 nor $(today)"
}

# --- windows ----------------------------------------------------------------

# Visible windows of a process whose title matches REGEX, one id a line.
visible_windows() {  # PID REGEX
  xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null
}

window_visible() {  # WID
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

window_name() {  # WID
  xdotool getwindowname "$1" 2>/dev/null
}

window_width() {  # WID
  xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}

# A visible window of PID titled REGEX that is none of the ids given after it
# (windows that were there before the action): sets WID, or returns 1.
new_window_shown() {  # PID REGEX [KNOWN_WID...]
  local pid=$1 regex=$2 id known
  shift 2
  for id in $(visible_windows "$pid" "$regex"); do
    for known in "$@"; do [ "$id" == "$known" ] && continue 2; done
    WID=$id
    return 0
  done
  return 1
}

# Whether WID is a message box: titled "Vantrel" like the busy window that may
# stand beside it, but standing over a window of the program (the main window,
# the busy window), where the busy window stands over none (its transient-for
# is the program's hidden leader window).
is_message_box() {  # WID
  local props leader over
  props=$(xprop -id "$1" WM_CLIENT_LEADER WM_TRANSIENT_FOR 2>/dev/null)
  leader=$(sed -n 's/^WM_CLIENT_LEADER.*window id # //p' <<<"$props")
  over=$(sed -n 's/^WM_TRANSIENT_FOR.*window id # //p' <<<"$props")
  [ -n "$over" ] && [ "$over" != "$leader" ]
}

# A message box of PID: sets WID, or returns 1.
message_box_shown() {  # PID
  local id
  for id in $(visible_windows "$1" '^Vantrel$'); do
    is_message_box "$id" && WID=$id && return 0
  done
  return 1
}

# Waits for such a new window; sets WID.
wait_window() {  # PID REGEX [KNOWN_WID...]
  local pid=$1 regex=$2 deadline=$(($(date +%s) + E2E_TIMEOUT))
  while :; do
    new_window_shown "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "vantrel (pid $pid) ended while a window /$regex/ was awaited"
    [ "$(date +%s)" -lt "$deadline" ] || fail "no new window /$regex/ of pid $pid within $E2E_TIMEOUT s"
    sleep 0.1
  done
}

# Waits until the start-up window has gone and the main window alone is shown,
# which is when the main window takes input; sets MAIN_WID.
wait_main_window() {  # PID
  local pid=$1 deadline=$(($(date +%s) + E2E_TIMEOUT)) ids
  while :; do
    ids=$(visible_windows "$pid" '^Vantrel$')
    if [ -n "$ids" ] && [ "$(wc -w <<<"$ids")" -eq 1 ] && [ "$(window_width "$ids")" -gt 600 ]; then
      MAIN_WID=$ids
      WID=$ids
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "vantrel (pid $pid) ended before its main window was ready"
    [ "$(date +%s)" -lt "$deadline" ] ||
      fail "main window of pid $pid not ready within $E2E_TIMEOUT s (visible: $(all_window_names "$pid"))"
    sleep 0.1
  done
}

wait_window_gone() {  # WID
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  while window_visible "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "window $1 ('$(window_name "$1")') still shown after $E2E_TIMEOUT s"
    sleep 0.1
  done
}

# Waits until the window's title matches REGEX.
wait_title() {  # WID REGEX
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [[ $(window_name "$1") =~ $2 ]]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "window title '$(window_name "$1")' does not match /$2/"
    sleep 0.1
  done
}

all_window_names() {  # PID
  local id out=
  for id in $(visible_windows "$1" '.*'); do out+="[$(window_name "$id")] "; done
  echo "${out:-none}"
}

# Gives the window the keyboard.
focus() {  # WID
  xdotool windowfocus --sync "$1" 2>/dev/null || fail "cannot focus window $1"
}

# Focuses WID, then presses the keys (xdotool key names: alt+f, Return, ctrl+a).
keys() {  # WID KEY...
  local wid=$1
  shift
  focus "$wid"
  xdotool key --delay 40 "$@" || fail "xdotool key $* failed"
}

# Presses KEY (one chord) on WID until a new window of PID titled REGEX shows;
# sets WID to it. Under Xvfb a key sent just after a modal window closed is now
# and then lost whole, with the focus where it should be. A lost chord did
# nothing, and a press after one that landed reaches a window the new modal one
# blocks, so pressing again is safe. KEY must open the window or do nothing.
press_until_window() {  # PID WID KEY REGEX [KNOWN_WID...]
  local pid=$1 target=$2 key=$3 regex=$4 try deadline
  shift 4
  for try in 1 2 3 4 5; do
    keys "$target" "$key"
    deadline=$(($(date +%s) + 4))
    while [ "$(date +%s)" -lt "$deadline" ]; do
      new_window_shown "$pid" "$regex" "$@" && return 0
      kill -0 "$pid" 2>/dev/null || fail "vantrel (pid $pid) ended while a window /$regex/ was awaited"
      sleep 0.1
    done
    echo "e2e: $key on window $target opened no /$regex/ (press $try); pressing again" >&2
  done
  fail "no new window /$regex/ of pid $pid after pressing $key five times"
}

# Focuses WID, then types the text. Text beyond ASCII is pasted from the
# clipboard instead (xdotool type drops such letters under load) and then
# checked: the box that has the focus must hold exactly TEXT.
type_text() {  # WID TEXT
  focus "$1"
  if LC_ALL=C grep -q '[^ -~]' <<<"$2"; then
    paste_text "$1" "$2"
    return
  fi
  xdotool type --delay 20 -- "$2" || fail "xdotool type '$2' failed"
}

# Puts TEXT on the clipboard, pastes it with Ctrl+V into the box that has the
# focus in WID and waits until the box holds it.
paste_text() {  # WID TEXT
  printf '%s' "$2" | xclip -selection clipboard -i >/dev/null 2>&1 || fail "xclip could not take '$2'"
  wait_for "'$2' on the clipboard" clipboard_is "$2"
  keys "$1" ctrl+v
  wait_typed "$1" "$2"
  keys "$1" End
}

clipboard_is() {  # TEXT
  [ "$(xclip -o -selection clipboard 2>/dev/null)" == "$1" ]
}

# Waits until the program has taken what was typed into the text box that has
# the focus: shift+Home selects the box's text, which X then holds as the
# primary selection. The keys are handled in order, so a selection reading TEXT
# means every key typed before has landed.
wait_typed() {  # WID TEXT
  keys "$1" shift+Home
  wait_for "the typing '$2' taken" primary_selection_is "$2"
}

primary_selection_is() {  # TEXT
  [ "$(xclip -o -selection primary 2>/dev/null)" == "$1" ]
}

# Saves a picture of a window (or of the whole screen with "root").
screenshot() {  # WID|root FILE
  import -window "$1" "$2" 2>/dev/null || fail "screenshot of $1 into $2 failed"
}

# Answers a message box or input box that the action before opened: waits for
# the new window titled REGEX, types TEXT unless it is empty, presses Return
# and waits until the box has gone. KNOWN_WID: windows with the same title
# that were there before.
answer_box() {  # PID REGEX TEXT [KNOWN_WID...]
  local pid=$1 regex=$2 text=$3 box
  shift 3
  wait_window "$pid" "$regex" "$@"
  box=$WID
  [ -n "$text" ] && type_text "$box" "$text"
  keys "$box" Return
  wait_window_gone "$box"
}

# --- files ------------------------------------------------------------------

# Reads the library's summary; info_value then picks a line's value.
library_info() {  # FILE
  "$TOOL" info "$1" >"$LOGS/info.txt" 2>&1 || fail "vantrel-tool info $1: $(cat "$LOGS/info.txt")"
}

info_value() {  # KEY (as vantrel-tool prints it, e.g. "edit lock")
  sed -n "s/^$1: //p" "$LOGS/info.txt"
}

# Reads every record as JSON; field then picks one field of one record.
dump_library() {  # FILE
  "$TOOL" dump "$1" >"$LOGS/dump.json" 2>"$LOGS/dump.err" || fail "vantrel-tool dump $1: $(cat "$LOGS/dump.err")"
}

# Polls the library until record N's FIELD reads VALUE (the program writes it
# after the window that asked has gone).
wait_field() {  # FILE RECORD_NUMBER FIELD VALUE
  wait_for "$1 record $2 $3 '$4'" field_reads "$@"
}

field_reads() {  # FILE RECORD_NUMBER FIELD VALUE
  dump_library "$1"
  [ "$(field "$2" "$3")" == "$4" ]
}

record_count_dumped() {
  jq -s 'length' "$LOGS/dump.json"
}

field() {  # RECORD_NUMBER FIELD
  jq -r -s --argjson n "$1" --arg f "$2" '.[$n - 1][$f] // "<missing>"' "$LOGS/dump.json"
}

assert_field() {  # RECORD_NUMBER FIELD EXPECTED
  assert_eq "$3" "$(field "$1" "$2")" "record $1 $2"
}

# The CR LF lines of a text file, without their line ends; fails on a bare LF.
crlf_lines() {  # FILE
  local lf cr
  lf=$(tr -cd '\n' <"$1" | wc -c)
  cr=$(tr -cd '\r' <"$1" | wc -c)
  [ "$lf" -eq "$cr" ] || fail "$1: $lf line feeds but $cr carriage returns"
  tr -d '\r' <"$1"
}
