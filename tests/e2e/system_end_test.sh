#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The system ends the program (SIGTERM, as at logout or shut-down) while a
# field holds text that cannot be stored ("$5" in VALUE $): the program still
# ends at once, without a message. Every other typed field is stored, VALUE
# keeps its stored value (one line on stderr names it), and the edit lock is
# given back. The same with a message box open: the box does not hold the end
# up, and the command that asked (a delete) never goes on.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Seconds the program may take to end after the signal; it should need well
# under one, the rest is room for a loaded machine.
END_BOUND=3

# Return moves through the fields: media type, catalog number, category,
# title, artist, rated, personal rating, quantity, value, dated. Ctrl+E puts
# the focus into media type. The value box holds a number already, so its
# text is selected before typing.
type_record() {  # MAIN_WID MEDIA TITLE VALUE DATED
  local main=$1
  keys "$main" ctrl+e
  type_text "$main" "$2"
  keys "$main" Return Return Return
  type_text "$main" "$3"
  keys "$main" Return Return Return Return Return End shift+Home
  type_text "$main" "$4"
  keys "$main" Return
  type_text "$main" "$5"
  # The signal may overtake key events still queued at the X server.
  wait_typed "$main" "$5"
}

# Sends SIGTERM and waits, polling, until the program has gone.
end_by_system() {  # PID
  kill -TERM "$1"
  wait_exit "$1" "$END_BOUND"
}

assert_lock_given_back() {  # WHAT
  library_info RECORDS.ZOR
  assert_eq false "$(info_value "edit lock")" "$1: edit lock"
  assert_eq no "$(info_value "in edit mode now")" "$1: in edit mode now"
}

# One line on stderr, naming VALUE; nothing else said about the fields.
assert_value_refusal_logged() {  # LOG WHAT
  local lines
  lines=$(grep -c 'VALUE' "$1")
  assert_eq 1 "$lines" "$2: lines naming VALUE in the program's output"
  grep 'VALUE' "$1" | grep -q 'stored value' || fail "$2: the line does not say the stored value is kept: $(grep VALUE "$1")"
}

# --- a first run stores a value to keep --------------------------------------
start_vantrel
setup=$PID
wait_main_window "$setup"
keys "$MAIN_WID" ctrl+e Return Return Return Return Return Return Return Return End shift+Home
type_text "$MAIN_WID" "12.5"
wait_typed "$MAIN_WID" "12.5"
keys "$MAIN_WID" F12
wait_exit "$setup"
dump_library RECORDS.ZOR
assert_field 1 Value 12.5

# --- SIGTERM with "$5" in VALUE $ -------------------------------------------
start_vantrel
run=$PID
wait_main_window "$run"
type_record "$MAIN_WID" "Book" "Typed Before TERM" '$5' "1999"
screenshot "$MAIN_WID" "$LOGS/before-term.png"
end_by_system "$run"

dump_library RECORDS.ZOR
assert_eq 1 "$(record_count_dumped)" "records after SIGTERM"
assert_field 1 Media_Type "Book"
assert_field 1 Title "Typed Before TERM"
assert_field 1 Dated "1999"
assert_field 1 Value 12.5
assert_lock_given_back "after SIGTERM"
assert_value_refusal_logged "$LOGS/vantrel-$E2E_RUNS.log" "after SIGTERM"

# --- SIGTERM while a message box asks ---------------------------------------
# Shift+Del asks whether to delete the record; the signal comes while the
# question stands. The record is not deleted, the typing is stored.
start_vantrel
run=$PID
wait_main_window "$run"
main=$MAIN_WID
type_record "$main" "Film" "Typed Under A Box" '$5' "2001"
press_until_window "$run" "$main" shift+Delete '^ZOR Confirm$' "$main"
question=$WID
screenshot "$question" "$LOGS/question-at-term.png"
end_by_system "$run"

dump_library RECORDS.ZOR
assert_eq 1 "$(record_count_dumped)" "records after SIGTERM under the question"
assert_field 1 Media_Type "Film"
assert_field 1 Title "Typed Under A Box"
assert_field 1 Dated "2001"
assert_field 1 Value 12.5
assert_lock_given_back "after SIGTERM under the question"
assert_value_refusal_logged "$LOGS/vantrel-$E2E_RUNS.log" "after SIGTERM under the question"

# The next start finds the library free: Edit mode without a question.
start_vantrel
last=$PID
wait_main_window "$last"
wait_for "the next station holding the edit lock" eval '[ "$("$TOOL" info RECORDS.ZOR | sed -n "s/^in edit mode now: //p")" == yes ]'
keys "$MAIN_WID" F12
wait_exit "$last"
assert_lock_given_back "after the last run"
