#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Importing a spreadsheet's CSV into a new library: a UTF-8 file with a
# byte-order mark, LF line ends, a first line of field names and a note over
# two lines in quotes. File > Create NEW Library, then File > IMPORT from >
# ASCII (comma delimited); in the match window the header box is ticked, which
# matches the three fields by their names, then IMPORT. The library holds the
# two records, with the note's line break, and still after a restart.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

printf '\xEF\xBB\xBFTitle,Artist,Notes\n"Blue Moon","Smith, John","first line\nsecond line"\nCaf\xC3\xA9 Society,Ella,plain note\n' \
  >list.csv

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# Picks FILE in the open or save dialog titled TITLE (a regular expression) that
# the keys before opened.
pick_file() {  # TITLE FILE
  wait_window "$app" "^$1\$" "$main"
  local dialog=$WID
  # Qt's own file dialog has the focus in its file name box, in the working folder.
  type_text "$dialog" "$2"
  wait_typed "$dialog" "$2"
  keys "$dialog" End Return
  wait_window_gone "$dialog"
}

keys "$main" alt+f n
pick_file "NAME the NEW Library File" NEWLIB.ZOR
wait_for "the new library" test -f NEWLIB.ZOR
library_info NEWLIB.ZOR
assert_eq 1 "$(info_value records)" "records of the new library"
ls -a >"$LOGS/files-before.txt"

keys "$main" alt+f i a
pick_file "import ASCII \\(comma delimited\\)" list.csv
# One record: no overwrite warning, the match window comes at once.
wait_window "$app" '^ZOR - ASCII IMPORT$' "$main"
form=$WID
screenshot "$form" "$LOGS/match-window.png"
# Ticking "First line holds field names" matches Title, Artist and Notes by
# their names; then IMPORT by its access key.
keys "$form" alt+f
screenshot "$form" "$LOGS/matched.png"
keys "$form" alt+i
# The match window closes when the records are in; then the message comes
# (the busy window, titled like it, has gone by then).
wait_window_gone "$form"
wait_window "$app" '^Vantrel$' "$main"
done_box=$WID
screenshot "$done_box" "$LOGS/complete.png"
keys "$done_box" Return
wait_window_gone "$done_box"

dump_library NEWLIB.ZOR
assert_eq 2 "$(record_count_dumped)" "records after the import"
assert_field 1 Title "Blue Moon"
assert_field 1 Artist "Smith, John"
# As JSON text: the note's line breaks and the CR LF each matched field ends with.
notes_json() {  # RECORD_NUMBER
  jq -s --argjson n "$1" '.[$n - 1].Notes' "$LOGS/dump.json"
}
assert_eq '"first line\r\nsecond line"' "$(notes_json 1)" "record 1 Notes"
assert_field 2 Title "Café Society"
assert_field 2 Artist "Ella"
assert_eq '"plain note"' "$(notes_json 2)" "record 2 Notes"
assert_field 2 Personal_Rating 10
library_info NEWLIB.ZOR
assert_eq "true" "$(info_value "edit lock")" "edit lock of the station still editing"
ls -a >"$LOGS/files-after.txt"
cmp -s "$LOGS/files-before.txt" "$LOGS/files-after.txt" ||
  fail "files changed by the import: $(diff "$LOGS/files-before.txt" "$LOGS/files-after.txt" | tr '\n' ' ')"
screenshot "$main" "$LOGS/after-import.png"

keys "$main" F12
wait_exit "$app"

start_vantrel
app=$PID
wait_main_window "$app"
keys "$MAIN_WID" F12
wait_exit "$app"
dump_library NEWLIB.ZOR
assert_eq 2 "$(record_count_dumped)" "records after a restart"
assert_eq '"first line\r\nsecond line"' "$(notes_json 1)" "record 1 Notes after a restart"
