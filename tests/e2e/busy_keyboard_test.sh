#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyboard after a busy command: File > MERGE, Tools > SORT Library and
# Tools > COMPRESS each show the busy window; once it has gone, a key pressed
# without giving any window the keyboard first (Ctrl+A, ADD New Record) must
# reach the main window. Run once with no window manager and once under
# openbox, whose focus handling differs.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/install-deps.sh installs it)"

records() {
  library_info RECORDS.ZOR
  info_value records
}

# Presses KEY where the keyboard is now and waits until the library has COUNT
# records: the key reached the main window.
add_by_keyboard() {  # COUNT WHAT
  xdotool key --delay 40 ctrl+a || fail "xdotool key ctrl+a failed"
  wait_for "Ctrl+A after $2 reaching the main window (focus on $(xdotool getwindowfocus 2>/dev/null))" \
    test "$(records)" == "$1"
}

# Waits until no busy window of the program is shown any more.
busy_gone() {
  local id
  for id in $(visible_windows "$app" '^Vantrel$'); do
    [ "$id" == "$main" ] && continue
    is_message_box "$id" && continue
    return 1
  done
  return 0
}

one_round() {  # LABEL
  rm -f ./*.ZOR ZOR.CFG ./*.lst
  start_vantrel
  app=$PID
  wait_main_window "$app"
  main=$MAIN_WID
  assert_eq 1 "$(records)" "records at the start ($1)"
  cp RECORDS.ZOR source.ZOR

  keys "$main" alt+f m
  wait_window "$app" '^Library File to MERGE from$' "$main"
  local dialog=$WID
  type_text "$dialog" source.ZOR
  wait_typed "$dialog" source.ZOR
  keys "$dialog" End Return
  wait_window_gone "$dialog"
  wait_for "the merge ($1)" test "$(records)" == 2
  wait_for "the busy window gone after the merge ($1)" busy_gone
  add_by_keyboard 3 "MERGE ($1)"
  screenshot root "$LOGS/after-merge-$1.png"

  keys "$main" alt+t s
  wait_window "$app" '^ZOR Sort Library$' "$main"
  local sort_window=$WID
  keys "$sort_window" Return
  wait_window_gone "$sort_window"
  wait_for "the busy window gone after the sort ($1)" busy_gone
  add_by_keyboard 4 "SORT ($1)"

  keys "$main" alt+t c c
  wait_for "the busy window gone after the compress ($1)" busy_gone
  add_by_keyboard 5 "COMPRESS ($1)"

  keys "$main" F12
  wait_exit "$app"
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
