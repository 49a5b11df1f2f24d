#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two stations on one library with NetworkMode on: the first takes the edit
# lock, the second starts in view mode and writes nothing, the lock goes with
# the first station's exit and the next station to start takes it again.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

lock() {
  library_info RECORDS.ZOR
  info_value "edit lock"
}

lock_is() {  # true|false
  [ "$(lock)" == "$1" ]
}

# A first start writes the files; NetworkMode is then switched on in ZOR.CFG.
start_vantrel
setup=$PID
wait_main_window "$setup"
keys "$MAIN_WID" F12
wait_exit "$setup"
assert_file_size ZOR.CFG 1145
assert_eq false "$(lock)" "edit lock after the first run"
printf '\xff\xff' | dd of=ZOR.CFG bs=1 seek=656 conv=notrunc status=none
assert_eq "ffff" "$(od -An -tx1 -j656 -N2 ZOR.CFG | tr -d ' ')" "NetworkMode bytes"

# Station A: edit mode, lock held.
start_vantrel
a=$PID
wait_main_window "$a"
a_main=$MAIN_WID
wait_for "edit lock taken by station A" lock_is true

# Station B in the same directory: view mode. Ctrl+A adds nothing, and text
# typed into the title field (Enter moves Media Type > Catalog Number >
# Category > Title) is never stored.
start_vantrel
b=$PID
wait_main_window "$b"
b_main=$MAIN_WID
[ "$b_main" != "$a_main" ] || fail "station B has no window of its own"
keys "$b_main" ctrl+a
keys "$b_main" Return Return Return
type_text "$b_main" "Typed on station B"
screenshot "$b_main" "$LOGS/station-b.png"
keys "$b_main" F12
wait_exit "$b"
library_info RECORDS.ZOR
assert_eq true "$(info_value "edit lock")" "edit lock after station B closed"
assert_eq 1 "$(info_value records)" "records after station B (Ctrl+A in view mode)"
dump_library RECORDS.ZOR
assert_field 1 Title ""
assert_field 1 Media_Type ""

# A closes: the lock goes.
window_visible "$a_main" || fail "station A's main window went away"
keys "$a_main" F12
wait_exit "$a"
assert_eq false "$(lock)" "edit lock after station A closed"

# Station C finds no lock and takes edit mode: its Ctrl+A adds a record.
start_vantrel
c=$PID
wait_main_window "$c"
wait_for "edit lock taken by station C" lock_is true
keys "$MAIN_WID" ctrl+a
type_text "$MAIN_WID" "Book"
keys "$MAIN_WID" F12
wait_exit "$c"
library_info RECORDS.ZOR
assert_eq false "$(info_value "edit lock")" "edit lock after station C closed"
assert_eq 2 "$(info_value records)" "records after station C's add"
dump_library RECORDS.ZOR
assert_field 2 Media_Type "Book"
