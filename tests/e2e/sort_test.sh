#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sorting the library: three records typed in beside the default library's
# record 1, Tools > SORT Library, Enter for Start SORT (by Title, Forward); the
# library is in title order, someone's sort.tmp is left alone, nothing else is
# left behind, and the order is still there after a restart.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# A file of that name that is not ours: the sort must neither use nor remove it.
printf 'not a library' >sort.tmp

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

add_record() {  # MEDIA_TYPE TITLE
  keys "$main" ctrl+a
  type_text "$main" "$1"
  keys "$main" Return Return Return
  type_text "$main" "$2"
}
add_record "Book" "Zebra Tales"
add_record "Audio CD" "apple Songs"
add_record "Book" "Mango Days"
wait_typed "$main" "Mango Days"

# The titles as they stand, and the order a sort by title must give them:
# letter case ignored, equal titles in record order.
titles() {
  dump_library RECORDS.ZOR
  jq -r -s '.[].Title' "$LOGS/dump.json"
}
# Leaving record 4 for the sort stores what was typed; until then it is on screen only.
keys "$main" alt+t s
wait_window "$app" '^ZOR Sort Library$' "$main"
sort_window=$WID
screenshot "$sort_window" "$LOGS/sort-window.png"
titles >"$LOGS/before.txt"
assert_eq 4 "$(wc -l <"$LOGS/before.txt")" "records before the sort"
grep -qx "Mango Days" "$LOGS/before.txt" || fail "the typed record was not stored before the sort window opened"
LC_ALL=C sort -s -f "$LOGS/before.txt" >"$LOGS/expected.txt"
ls -a >"$LOGS/files-before.txt"

keys "$sort_window" Return
wait_window_gone "$sort_window"
sorted() { titles >"$LOGS/after.txt" && cmp -s "$LOGS/expected.txt" "$LOGS/after.txt"; }
wait_for "the library in title order" sorted
library_info RECORDS.ZOR
assert_eq 4 "$(info_value records)" "records after the sort"
assert_eq "5.2" "$(info_value "format version")" "format version after the sort"
assert_eq "true" "$(info_value "edit lock")" "edit lock of the station still editing"
assert_eq "not a library" "$(cat sort.tmp)" "someone's sort.tmp"
ls -a >"$LOGS/files-after.txt"
cmp -s "$LOGS/files-before.txt" "$LOGS/files-after.txt" ||
  fail "files changed by the sort: $(diff "$LOGS/files-before.txt" "$LOGS/files-after.txt" | tr '\n' ' ')"
screenshot "$main" "$LOGS/after-sort.png"

keys "$main" F12
wait_exit "$app"

# A restart finds the library as sorted, and the lock let go at the close.
start_vantrel
app=$PID
wait_main_window "$app"
keys "$MAIN_WID" F12
wait_exit "$app"
titles >"$LOGS/after-restart.txt"
assert_same_bytes "$LOGS/expected.txt" "$LOGS/after-restart.txt"
library_info RECORDS.ZOR
assert_eq "false" "$(info_value "edit lock")" "edit lock after the close"
