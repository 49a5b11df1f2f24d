#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# First start in an empty directory: the program writes its pick lists, its
# settings and a default library with one note record; a record added by
# keyboard survives F12 and a second start.
# With VANTREL_SCREENSHOTS=1 the main window's picture goes to
# docs/screenshots/main-window.png (that is how the committed one is made).
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

start_vantrel
first=$PID
wait_main_window "$first"

# --- files of a first start -------------------------------------------------
crlf_lines media.lst >"$LOGS/media.txt"
assert_eq 105 "$(wc -l <"$LOGS/media.txt")" "media.lst lines"
assert_eq "Audio CD" "$(head -n1 "$LOGS/media.txt")" "media.lst first line"
assert_eq "Video Tape, VHS-C" "$(tail -n1 "$LOGS/media.txt")" "media.lst last line"
[ "$(tail -c2 media.lst | od -An -tx1 | tr -d ' ')" == "0d0a" ] || fail "media.lst does not end with CR LF"

crlf_lines category.lst >"$LOGS/category.txt"
assert_eq 90 "$(wc -l <"$LOGS/category.txt")" "category.lst lines"
[ "$(tail -c2 category.lst | od -An -tx1 | tr -d ' ')" == "0d0a" ] || fail "category.lst does not end with CR LF"

assert_file_size ZOR.CFG 1145

library_info RECORDS.ZOR
assert_eq 1 "$(info_value records)" "records in RECORDS.ZOR"
dump_library RECORDS.ZOR
assert_eq 1 "$(record_count_dumped)" "records dumped"
assert_field 1 Notes "DEFAULT library of records is empty.  Try loading the SAMPLES library if you want to see how ZOR performs. if you want to begin entering your own records, just 'KILL' this record and begin."

# The SAMPLES library that note speaks of lies beside it.
library_info SAMPLES.ZOR
[ "$(info_value records)" -ge 60 ] || fail "SAMPLES.ZOR holds $(info_value records) records"
assert_eq false "$(info_value "edit lock")" "edit lock of SAMPLES.ZOR"

# --- the main window's picture ----------------------------------------------
if [ "${VANTREL_SCREENSHOTS:-}" == 1 ]; then
  shot="$SRC/docs/screenshots/main-window.png"
  mkdir -p "$(dirname "$shot")"
else
  shot="$LOGS/main-window.png"
fi
screenshot "$MAIN_WID" "$shot"
[ -s "$shot" ] || fail "no screenshot written to $shot"
echo "main window picture: $shot"

# --- a record added by keyboard ---------------------------------------------
# Ctrl+A puts the focus into Media Type; Enter goes on to Catalog Number,
# Category and Title.
keys "$MAIN_WID" ctrl+a
type_text "$MAIN_WID" "Book"
keys "$MAIN_WID" Return Return Return
type_text "$MAIN_WID" "My First Title"
keys "$MAIN_WID" F12
wait_exit "$first"

library_info RECORDS.ZOR
assert_eq 2 "$(info_value records)" "records after the add"
assert_eq false "$(info_value "edit lock")" "edit lock after F12"

# --- the second start shows and keeps it ------------------------------------
start_vantrel
second=$PID
wait_main_window "$second"
dump_library RECORDS.ZOR
assert_eq 2 "$(record_count_dumped)" "records dumped on the second start"
assert_field 2 Media_Type "Book"
assert_field 2 Title "My First Title"
assert_field 2 Catalog_Number ""
assert_field 2 Category ""

# --- the system ending the program (logout, shutdown) saves like Exit --------
# The program shows record 1 after starting; its Artist gets the typing.
keys "$MAIN_WID" ctrl+e
keys "$MAIN_WID" Return Return Return Return
type_text "$MAIN_WID" "Typed Before TERM"
# The signal may overtake key events still queued at the X server.
wait_typed "$MAIN_WID" "Typed Before TERM"
kill -TERM "$second"
wait_exit "$second"

library_info RECORDS.ZOR
assert_eq false "$(info_value "edit lock")" "edit lock after SIGTERM"
dump_library RECORDS.ZOR
assert_field 2 Title "My First Title"
assert_field 1 Artist "Typed Before TERM"
assert_field 1 Title ""
