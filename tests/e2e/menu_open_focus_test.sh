#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# File > OPEN Library chosen through the menu's access keys, as a user without
# a mouse does: once the library is open the keyboard is in the record's first
# field (Media Type), not left on the menu bar, as a screen reader reads it over
# AT-SPI. Run once with no window manager and once under openbox, whose focus
# handling differs.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/screen_reader.sh"
e2e_init "$@"
command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/install-deps.sh installs it)"
start_accessibility_bus

FOCUSED=
keyboard_in() {  # REGEX
  FOCUSED=$(atspi focused "$app" 2>&1) && [[ "$FOCUSED" =~ $1 ]]
}
keyboard_elsewhere() {  # REGEX
  FOCUSED=$(atspi focused "$app" 2>&1) && ! [[ "$FOCUSED" =~ $1 ]]
}

open_by_menu() {  # FILE_REGEX
  keys "$main" alt+f o
  wait_window "$app" '^OPEN Library File$' "$main"
  local dialog=$WID
  type_text "$dialog" SAMPLES.ZOR
  wait_typed "$dialog" SAMPLES.ZOR
  keys "$dialog" End Return
  wait_window_gone "$dialog"
  wait_title "$main" "$1"
}

one_round() {  # LABEL
  rm -f ./*.ZOR ZOR.CFG ./*.lst vantrel-*.cfg
  start_vantrel
  app=$PID
  wait_main_window "$app"
  main=$MAIN_WID
  # The first run's library, then the SAMPLES library over it.
  open_by_menu 'SAMPLES\.ZOR$'
  wait_for "the keyboard in Media Type after File > OPEN ($1; last focused: $FOCUSED)" \
    keyboard_in "^\[combo box\] 'Media Type' "
  # Again from another field: the keyboard is brought back, not left where it was.
  keys "$main" Tab Tab
  wait_for "the keyboard moved on by Tab ($1)" keyboard_elsewhere "^\[combo box\] 'Media Type' "
  open_by_menu 'SAMPLES\.ZOR$'
  wait_for "the keyboard in Media Type after a second File > OPEN ($1; last focused: $FOCUSED)" \
    keyboard_in "^\[combo box\] 'Media Type' "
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
