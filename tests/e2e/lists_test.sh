#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The record list window: a library of three records typed in, one of them
# lent out from the main window; Reports > QUICK LISTS > Items ON LOAN lists
# it alone, Options > Export List writes LIST.TXT, LIST ALL Records lists all.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# Record 1 is the default library's note record; two more are typed in.
add_record() {  # MEDIA_TYPE TITLE
  keys "$main" ctrl+a
  type_text "$main" "$1"
  keys "$main" Return Return Return
  type_text "$main" "$2"
}
add_record "Book" "Alpha Book"
add_record "Audio CD" "Beta Songs"

# Edit > Loan Out on record 3, which has no catalog number: the input box asks
# for the borrower.
loan_begun=$(today)
keys "$main" alt+e o
answer_box "$app" '^ZOR 5\.2$' "Smith" "$main"

wait_field RECORDS.ZOR 3 On_Loan_To "Smith"
assert_eq 3 "$(record_count_dumped)" "records in the library"
assert_field 2 Title "Alpha Book"
assert_field 3 Title "Beta Songs"
assert_field 3 Media_Type "Audio CD"
assert_field 3 On_Loan_To "Smith"
assert_date_of_action "$loan_begun" "$(field 3 Loaned_On)" "record 3 Loaned_On"
assert_field 3 Times_Borrowed 1
assert_field 2 On_Loan_To ""

# Reports > QUICK LISTS > Items ON LOAN.
keys "$main" alt+r q l
wait_window "$app" 'Records Listed$' "$main"
list=$WID
assert_eq " 1  of  3  Records Listed" "$(window_name "$list")" "list window title"
main_hidden() { ! window_visible "$main"; }
wait_for "main window hidden while the list shows" main_hidden

# Options > Export List (LIST.TXT), EXPORT, Yes, OK.
keys "$list" alt+o e
wait_window "$app" '^EXPORT List to Text File  \(LIST\.TXT\)$'
export_dialog=$WID
keys "$export_dialog" Return  # EXPORT is the dialog's default button
answer_box "$app" '^ZOR Confirm$' ""
answer_box "$app" '^Vantrel$' "" "$main"
wait_window_gone "$export_dialog"

# Header 1 of the defaults: Title (40 + 1), Media Type (20 + 1), Catalog #
# (15 + 1), On Loan? (8).
{
  printf '%-41s%-21s%-16s%-8s\r\n' "Title" "Media Type" "Catalog #" "On Loan?"
  printf '%080d\r\n' 0 | tr 0 _
  printf '%-40s %-20s %-15s %s\r\n' "Beta Songs" "Audio CD" "" "  YES   "
} >"$LOGS/LIST.expected"
assert_same_bytes "$LOGS/LIST.expected" LIST.TXT

# Back to the main window (Options > Exit), then Reports > LIST ALL Records.
keys "$list" alt+o x
wait_window "$app" '^Vantrel$'
assert_eq "$main" "$WID" "main window shown again"
keys "$main" alt+r a
wait_title "$list" '^ 3  of  3  Records Listed$'
window_visible "$list" || fail "list window not shown by LIST ALL Records"

keys "$list" alt+o x
wait_window "$app" '^Vantrel$'
keys "$main" F12
wait_exit "$app"

library_info RECORDS.ZOR
assert_eq 3 "$(info_value records)" "records after closing"
