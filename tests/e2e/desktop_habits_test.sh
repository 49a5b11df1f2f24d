#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's habits in the real program: Ctrl+O opens a library, Ctrl+Q ends
# the program, and the next run puts the window back where it was left and
# offers the libraries opened last under File > RECENT Libraries.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

geometry() {  # WID -> "X Y WIDTH HEIGHT"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
xdotool windowsize --sync "$main" 900 640 || fail "cannot size the main window"
xdotool windowmove --sync "$main" 150 90 || fail "cannot move the main window"
wait_for "the window moved" test "$(geometry "$main")" == "150 90 900 640"

press_until_window "$app" "$main" ctrl+o '^OPEN Library File$' "$main"
dialog=$WID
type_text "$dialog" SAMPLES.ZOR
wait_typed "$dialog" SAMPLES.ZOR
keys "$dialog" End Return
wait_window_gone "$dialog"
wait_title "$main" 'SAMPLES\.ZOR$'
keys "$main" ctrl+q
wait_exit "$app"

habits="$WORK/vantrel-desktop.cfg"
[ -s "$habits" ] || fail "no vantrel-desktop.cfg in the data folder"
assert_eq "window 150 90 900 640" "$(grep '^window ' "$habits")" "the place remembered"
assert_eq "recent $WORK/SAMPLES.ZOR" "$(grep '^recent ' "$habits")" "the libraries remembered"

# The next run: the same place, and the library opened last one choice away.
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
assert_eq "150 90 900 640" "$(geometry "$main")" "the window's place in the next run"
keys "$main" alt+f r 1
wait_title "$main" 'SAMPLES\.ZOR$'
screenshot "$main" "$LOGS/recent-opened.png"
keys "$main" F12
wait_exit "$app"
