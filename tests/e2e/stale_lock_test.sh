#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A station in Edit mode dies (SIGKILL) with NetworkMode on: the library keeps
# its edit lock flag, but no station holds the lock any more. While the first
# station lived, a second one started in View mode with Network Mode > Edit
# Mode disabled. A station started after the death starts in View mode too,
# and its Network Mode > Edit Mode asks whether to take the left-over lock:
# the default answer (No) keeps it in View mode, Yes gives it Edit mode, and
# its normal exit clears the flag.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The tool strip under the menu bar, from Go To to Exit: in View mode the
# VIEW MODE banner covers it, in Edit mode the tool buttons show.
STRIP=520x46+0+22

info_is() {  # KEY VALUE
  library_info RECORDS.ZOR
  [ "$(info_value "$1")" == "$2" ]
}

assert_info() {  # KEY VALUE WHAT
  library_info RECORDS.ZOR
  assert_eq "$2" "$(info_value "$1")" "$3: $1"
}

# Saves the tool strip of a main window (it must be the topmost window).
strip_shot() {  # WID FILE
  screenshot "$1" "$LOGS/window.png"
  convert "$LOGS/window.png" -crop "$STRIP" +repage "$2" 2>/dev/null || fail "cannot cut the tool strip into $2"
}

# A reference strip: two shots in a row alike and more than a few colours, so
# the window has been painted.
strip_painted() {  # WID FILE
  strip_shot "$1" "$2"
  [ "$(convert "$2" -format %k info: 2>/dev/null)" -gt 8 ] && strip_is "$1" "$2"
}

strip_is() {  # WID REFERENCE_FILE
  strip_shot "$1" "$LOGS/strip-now.png"
  compare -metric AE "$2" "$LOGS/strip-now.png" null: 2>/dev/null
}

window_y() {  # WID
  xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p'
}

# Opens Network Mode and presses the access key of Edit Mode, then Right. A
# disabled item leaves the menu open, so Right moves on to the Help menu: a new
# popup at the height of the first. Had the item run, the menu would have
# closed and Right would have opened nothing (or gone to a message box).
assert_edit_item_disabled() {  # PID MAIN_WID WHAT
  local pid=$1 main=$2 what=$3 network network_y help
  keys "$main" alt+n
  wait_window "$pid" '.*' "$main"
  network=$WID
  network_y=$(window_y "$network")
  screenshot root "$LOGS/network-menu-$pid.png"
  xdotool key --delay 40 e Right || fail "xdotool key e Right failed"
  wait_window "$pid" '.*' "$main" "$network"
  help=$WID
  assert_eq "$network_y" "$(window_y "$help")" \
    "$what: the window after Edit Mode and Right (not the Help menu: Edit Mode was not disabled)"
  wait_window_gone "$network"
  xdotool key --delay 40 Escape Escape || fail "xdotool key Escape failed"
  wait_window_gone "$help"
  assert_eq "$main" "$(visible_windows "$pid" '.*')" "$what: windows after the menus closed"
}

# The pointer off every window: no tool tip or hover shows in a screenshot.
xdotool mousemove 0 0

# A first start writes the files; NetworkMode is then switched on in ZOR.CFG.
start_vantrel
setup=$PID
wait_main_window "$setup"
keys "$MAIN_WID" F12
wait_exit "$setup"
assert_file_size ZOR.CFG 1145
printf '\xff\xff' | dd of=ZOR.CFG bs=1 seek=656 conv=notrunc status=none
assert_eq "ffff" "$(od -An -tx1 -j656 -N2 ZOR.CFG | tr -d ' ')" "NetworkMode bytes"
assert_info "edit lock" false "after the first run"

# Station A takes Edit mode and holds the lock.
start_vantrel
a=$PID
wait_main_window "$a"
a_main=$MAIN_WID
wait_for "edit lock flag set by station A" info_is "edit lock" true
wait_for "station A holding the edit lock" info_is "in edit mode now" yes
wait_for "station A's window painted" strip_painted "$a_main" "$LOGS/strip-edit.png"

# Station C, while A lives: View mode, and its Edit Mode item is disabled.
start_vantrel
c=$PID
wait_main_window "$c"
c_main=$MAIN_WID
[ "$c_main" != "$a_main" ] || fail "station C has no window of its own"
wait_for "station C's window painted" strip_painted "$c_main" "$LOGS/strip-view.png"
! strip_is "$c_main" "$LOGS/strip-edit.png" || fail "station C shows the tool buttons of Edit mode"
screenshot "$c_main" "$LOGS/station-c.png"
assert_info "in edit mode now" yes "with station C in View mode"
assert_edit_item_disabled "$c" "$c_main" "station C while A is in Edit mode"
keys "$c_main" F12
wait_exit "$c"
assert_info "edit lock" true "after station C closed"
assert_info "in edit mode now" yes "after station C closed"

# A dies without closing: the flag stays, nobody holds the lock.
kill -KILL "$a"
wait "$a" 2>/dev/null
assert_eq 137 "$?" "station A's exit status after SIGKILL"
wait_for "the lock free after station A's death" info_is "in edit mode now" no
assert_info "edit lock" true "after station A's death"

# Station B starts in View mode: the banner as on station C, the lock untaken.
start_vantrel
b=$PID
wait_main_window "$b"
b_main=$MAIN_WID
wait_for "station B showing the VIEW MODE banner" strip_is "$b_main" "$LOGS/strip-view.png"
screenshot "$b_main" "$LOGS/station-b-view.png"
assert_info "in edit mode now" no "with station B started"
assert_info "edit lock" true "with station B started"

# Network Mode > Edit Mode asks about the left-over lock; Return takes the
# default, No.
keys "$b_main" alt+n
wait_window "$b" '.*' "$b_main"
xdotool key --delay 40 e || fail "xdotool key e failed"
wait_window "$b" '^ZOR Confirm$' "$b_main"
question=$WID
screenshot "$question" "$LOGS/stale-question.png"
keys "$question" Return
wait_window_gone "$question"

# Still View mode: the item is still there to choose and asks again.
press_until_window "$b" "$b_main" alt+n '.*' "$b_main"
xdotool key --delay 40 e || fail "xdotool key e failed"
wait_window "$b" '^ZOR Confirm$' "$b_main"
question=$WID
assert_info "in edit mode now" no "after No to the left-over lock"
assert_info "edit lock" true "after No to the left-over lock"
strip_is "$b_main" "$LOGS/strip-view.png" || fail "station B left View mode after answering No"

# Yes: Edit mode, the lock is B's.
keys "$question" alt+y
wait_window_gone "$question"
wait_for "station B holding the edit lock" info_is "in edit mode now" yes
assert_info "edit lock" true "with station B in Edit mode"
wait_for "station B's tool buttons as in Edit mode" strip_is "$b_main" "$LOGS/strip-edit.png"
screenshot "$b_main" "$LOGS/station-b-edit.png"
assert_edit_item_disabled "$b" "$b_main" "station B in Edit mode"

# A normal exit clears the flag.
keys "$b_main" F12
wait_exit "$b"
assert_info "edit lock" false "after station B closed"
assert_info "in edit mode now" no "after station B closed"
