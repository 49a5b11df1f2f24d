#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Network mode switched on in the preferences window, as a user does it: Tools >
# CONFIGURE ZOR Preferences, "Network Mode ENABLED" ticked, Save. The program
# restarts in the same process with the "Network Mode" menu in its menu bar and
# NetworkMode set in ZOR.CFG; after F12 a fresh start shows the menu again.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

NETWORK_MODE_AT=656  # ZOR.CFG offset of NetworkMode (two bytes, -1 for true)

network_mode_bytes() {
  od -An -tx1 -j"$NETWORK_MODE_AT" -N2 ZOR.CFG | tr -d ' \n'
}

window_height() {  # WID
  xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'
}

# Opens a menu of the main window with its access key; sets MENU_WID and
# MENU_HEIGHT, then closes it again with Escape.
menu_height() {  # PID MAIN_WID KEY
  keys "$2" "$3"
  wait_window "$1" '.*' "$2"
  MENU_WID=$WID
  MENU_HEIGHT=$(window_height "$MENU_WID")
  [ -n "$MENU_HEIGHT" ] || fail "no geometry for the menu opened by $3"
  keys "$MENU_WID" Escape
  wait_window_gone "$MENU_WID"
}

# The Network Mode menu (Edit Mode, View Mode) opens with Alt+N and is shorter
# than the Tools menu, which has six items; shown only when network mode is on.
assert_network_menu() {  # PID MAIN_WID WHEN
  local tools
  menu_height "$1" "$2" alt+t
  tools=$MENU_HEIGHT
  menu_height "$1" "$2" alt+n
  [ "$MENU_HEIGHT" -lt "$tools" ] ||
    fail "$3: Alt+N opened a menu $MENU_HEIGHT px high, not shorter than Tools ($tools px)"
}

# --- first start: network mode off --------------------------------------------
start_vantrel
p=$PID
wait_main_window "$p"
first_main=$MAIN_WID
assert_file_size ZOR.CFG 1145
assert_eq 0000 "$(network_mode_bytes)" "NetworkMode on the first start"
cp ZOR.CFG "$LOGS/ZOR.CFG.before"

# --- the preferences: Tools (Alt+T), CONFIGURE ZOR Preferences (Z) -------------
keys "$first_main" alt+t
wait_window "$p" '.*' "$first_main"
tools_menu=$WID
keys "$tools_menu" z
wait_window_gone "$tools_menu"
# The preferences window takes the main window's place.
wait_window "$p" '^ZOR Configuration$' "$first_main"
prefs=$WID
wait_window_gone "$first_main"

# The Options page is shown with the focus on its tab. Tab goes to "Name for
# TITLE Field", then "Name for ARTIST Field" (End, Shift+Home there select the
# box's text, which X then holds as the primary selection: that shows where the
# focus is). Ten Tabs more pass the two Hide boxes, the two Auto-Sort boxes, the
# currency box, the three RESET boxes and "Allow VIEW MODE stations to LOAN OUT"
# and reach "Network Mode ENABLED"; Space ticks it.
keys "$prefs" Tab Tab End shift+Home
wait_for "the focus in the ARTIST caption box" primary_selection_is "Artist(s)"
keys "$prefs" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
screenshot "$prefs" "$LOGS/preferences-ticked.png"
# Back to the TITLE caption box (eleven Shift+Tabs), then past the page's tab
# and Exit to Save.
keys "$prefs" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab End shift+Home
wait_for "the focus back in the TITLE caption box" primary_selection_is "Title"
keys "$prefs" shift+Tab shift+Tab shift+Tab space

# --- the restart in the same process ------------------------------------------
wait_window_gone "$prefs"
wait_main_window "$p"
second_main=$MAIN_WID
kill -0 "$p" 2>/dev/null || fail "the program ended instead of restarting"
assert_file_size ZOR.CFG 1145
assert_eq ffff "$(network_mode_bytes)" "NetworkMode after Save"
# Save wrote the settings as they were, but for NetworkMode.
cmp -l "$LOGS/ZOR.CFG.before" ZOR.CFG >"$LOGS/cfg-diff.txt"
assert_eq "$((NETWORK_MODE_AT + 1)) $((NETWORK_MODE_AT + 2))" "$(awk '{print $1}' "$LOGS/cfg-diff.txt" | tr '\n' ' ' | sed 's/ $//')" \
  "ZOR.CFG bytes (1-based) changed by Save"
assert_network_menu "$p" "$second_main" "after the restart"
screenshot "$second_main" "$LOGS/main-after-restart.png"

keys "$second_main" F12
wait_exit "$p"
assert_eq ffff "$(network_mode_bytes)" "NetworkMode after F12"

# --- a fresh start keeps network mode -----------------------------------------
start_vantrel
p=$PID
wait_main_window "$p"
assert_network_menu "$p" "$MAIN_WID" "on a fresh start"
keys "$MAIN_WID" F12
wait_exit "$p"
assert_eq ffff "$(network_mode_bytes)" "NetworkMode after the fresh start's F12"
