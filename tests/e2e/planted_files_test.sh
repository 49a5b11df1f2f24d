#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Named pipes planted in the data folder where the program keeps its settings,
# its desktop habits and its two pick lists. Start-up neither hangs nor writes
# through them: each one it cannot use is named in a message box, the program
# goes on with its defaults to the main window, and it ends by F12 and by
# SIGTERM (the system ending it) as usual. The pipes are pipes afterwards.
# Run once with no window manager and once under openbox.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/install-deps.sh installs it)"

END_BOUND=3
PIPES=(ZOR.CFG vantrel-desktop.cfg media.lst category.lst)

plant_pipes() {
  local name
  for name in "${PIPES[@]}"; do
    rm -f "$name"
    mkfifo "$name" || fail "cannot make the pipe $name"
  done
}

assert_pipes_left() {  # WHAT
  local name
  for name in "${PIPES[@]}"; do
    [ -p "$name" ] || fail "$1: $name is no longer a named pipe ($(stat -c %F "$name" 2>&1))"
  done
}

# A message box before the main window stands over no window of the program
# (is_message_box cannot tell it), but it is a dialog where the start-up
# window is not: sets WID, or returns 1.
startup_box_shown() {  # PID
  local id
  for id in $(visible_windows "$1" '.*'); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && WID=$id && return 0
  done
  return 1
}

# Answers every message box with Return until the main window alone is shown;
# sets MAIN_WID and BOXES (how many were answered).
answer_boxes_until_main_window() {  # PID
  local pid=$1 deadline=$(($(date +%s) + E2E_TIMEOUT)) ids box
  BOXES=0
  while :; do
    if startup_box_shown "$pid"; then
      box=$WID
      BOXES=$((BOXES + 1))
      screenshot "$box" "$LOGS/$ROUND-start-box-$BOXES.png"
      keys "$box" Return
      wait_window_gone "$box"
      continue
    fi
    ids=$(visible_windows "$pid" '^Vantrel$')
    if [ -n "$ids" ] && [ "$(wc -w <<<"$ids")" -eq 1 ] && [ "$(window_width "$ids")" -gt 600 ]; then
      MAIN_WID=$ids
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "vantrel (pid $pid) ended before its main window was ready"
    [ "$(date +%s)" -lt "$deadline" ] ||
      fail "main window of pid $pid not ready within $E2E_TIMEOUT s (visible: $(all_window_names "$pid"))"
    sleep 0.1
  done
}

# Start-up over the four pipes, then F12; then a start ended by SIGTERM while
# its first box stands.
one_round() {  # WHAT
  ROUND=$1
  rm -f RECORDS.ZOR SAMPLES.ZOR
  plant_pipes
  start_vantrel
  run=$PID
  answer_boxes_until_main_window "$run"
  # The settings, media.lst (its check and its load) and category.lst each say so.
  [ "$BOXES" -ge 3 ] || fail "$1: only $BOXES message boxes at start-up over the pipes"
  echo "$1: message boxes at start-up over the pipes: $BOXES"
  screenshot "$MAIN_WID" "$LOGS/$1-main-over-pipes.png"
  assert_pipes_left "$1: after start-up"
  log="$LOGS/vantrel-$E2E_RUNS.log"
  grep -q 'vantrel-desktop.cfg: it is a named pipe, not a file' "$log" ||
    fail "$1: the desktop habits file is not named as a pipe in the output: $(cat "$log")"
  library_info RECORDS.ZOR
  assert_eq 1 "$(info_value records)" "$1: records in the library made at start-up"

  # Quitting cannot save the settings over the pipe: one more box says so.
  keys "$MAIN_WID" F12
  wait_for "the box about the settings at the end" message_box_shown "$run"
  box=$WID
  screenshot "$box" "$LOGS/$1-end-box.png"
  keys "$box" Return
  wait_exit "$run"
  assert_pipes_left "$1: after F12"

  # SIGTERM while the first start-up box stands.
  start_vantrel
  run=$PID
  wait_for "a message box at start-up" startup_box_shown "$run"
  kill -TERM "$run"
  wait_exit "$run" "$END_BOUND"
  assert_pipes_left "$1: after SIGTERM"
  library_info RECORDS.ZOR
  assert_eq no "$(info_value "in edit mode now")" "$1: library held after SIGTERM"
}

one_round no-wm

openbox >"$LOGS/openbox.log" 2>&1 &
wm=$!
E2E_PIDS+=("$wm")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "openbox running" wm_running
one_round openbox
kill "$wm"
wait "$wm" 2>/dev/null
