#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lending a set by its catalog number: three records share SET-1. Loan Out on
# one of them opens the bulk loan window with SET-1 listed; LOAN for Jones
# marks all three. Receive Back on one of them takes all three back. A record
# of another set stays untouched throughout.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# Records 2..5 (record 1 is the default note record); Ctrl+A then Enter
# reaches Catalog Number, two more Enters the title.
add_record() {  # CATALOG TITLE
  keys "$main" ctrl+a Return
  type_text "$main" "$1"
  keys "$main" Return Return
  type_text "$main" "$2"
}
add_record "SET-2" "Other set"
add_record "SET-1" "Set part one"
add_record "SET-1" "Set part two"
add_record "SET-1" "Set part three"

# Edit > Loan Out on record 5: the bulk loan window opens with SET-1 listed
# and the focus in "Who's Borrowing?". LOAN lies four Tabs on (Catalog
# Number, ADD, the list, LOAN).
loan_begun=$(today)
keys "$main" alt+e o
wait_window "$app" '^Vantrel$' "$main"
bulk=$WID
[ "$(window_width "$bulk")" -lt "$(window_width "$main")" ] || fail "the new window is not the bulk loan window"
screenshot "$bulk" "$LOGS/bulk-window.png"
type_text "$bulk" "Jones"
keys "$bulk" Tab Tab Tab Tab space
wait_window_gone "$bulk"

check_set() {  # ON_LOAN_TO LOANED_ON LAST_LOANED_TO DATE_LAST_BORROWED TIMES
  local r
  for r in 3 4 5; do
    assert_field "$r" Catalog_Number "SET-1"
    assert_field "$r" On_Loan_To "$1"
    assert_field "$r" Loaned_On "$2"
    assert_field "$r" Last_Loaned_To "$3"
    assert_field "$r" Date_Last_Borrowed "$4"
    assert_field "$r" Times_Borrowed "$5"
  done
  assert_field 2 Catalog_Number "SET-2"
  assert_field 2 On_Loan_To ""
  assert_field 2 Times_Borrowed 0
  assert_field 1 On_Loan_To ""
}

wait_field RECORDS.ZOR 5 On_Loan_To "Jones"
assert_eq 5 "$(record_count_dumped)" "records in the library"
assert_field 3 Title "Set part one"
assert_field 5 Title "Set part three"
loaned_on=$(field 5 Loaned_On)
assert_date_of_action "$loan_begun" "$loaned_on" "record 5 Loaned_On"
check_set "Jones" "$loaned_on" "" "" 1

# Edit > Receive Back on record 5 takes the whole set back.
set_received() {
  dump_library RECORDS.ZOR
  [ "$(field 3 On_Loan_To)" == "" ] && [ "$(field 5 On_Loan_To)" == "" ]
}
keys "$main" alt+e r
wait_for "SET-1 received back" set_received
check_set "" "" "Jones" "$loaned_on" 1

keys "$main" F12
wait_exit "$app"
dump_library RECORDS.ZOR
check_set "" "" "Jones" "$loaned_on" 1
