#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the manual's pictures from the real program: the main window, the
# record list, the labels with barcodes in their preview, the long loans list,
# the Loan & Receive window after a scan, the inventory totals and their
# charts, the import match window, backup and the preferences, all on the
# SAMPLES library. Run by `make screenshots` (through
# run-under-xvfb.sh); writes docs/screenshots/*.png.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

shots="$SRC/docs/screenshots"
mkdir -p "$shots"
samples="$(dirname "$VANTREL")/SAMPLES.ZOR"
[ -s "$samples" ] || fail "no SAMPLES.ZOR beside $VANTREL: build first"
cp "$samples" RECORDS.ZOR

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# A record on loan, so that the loan panel has something to show: the first
# one the samples hold, reached with Go To.
dump_library RECORDS.ZOR
lent=$(jq -s 'map(.On_Loan_To != "") | index(true) + 1' "$LOGS/dump.json")
[ "$lent" -ge 1 ] 2>/dev/null || fail "no record of the samples is on loan"
borrower=$(field "$lent" On_Loan_To)
keys "$main" ctrl+g
answer_box "$app" '^Vantrel$' "$lent" "$main"
# The borrower's name is shown once the record is: Ctrl+E and three Returns
# reach the title box, whose text then is that record's.
keys "$main" ctrl+e Return Return Return End
wait_typed "$main" "$(field "$lent" Title)"
keys "$main" End
sleep 0.5  # the picture is taken once the record has been painted
screenshot "$main" "$shots/main-window.png"
echo "main window: record $lent, on loan to $borrower"

keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
sleep 0.5
screenshot "$list" "$shots/record-list.png"
keys "$list" alt+o x
wait_window "$app" '^Vantrel$'

keys "$main" alt+t b
wait_window "$app" '^(ZOR Backup & Restore|Vantrel)$' "$main"
if [ "$(window_name "$WID")" == Vantrel ]; then
  keys "$WID" Return
  wait_window_gone "$WID"
  wait_window "$app" '^ZOR Backup & Restore$'
fi
backup=$WID
sleep 0.5
screenshot "$backup" "$shots/backup.png"
keys "$backup" alt+q
wait_window_gone "$backup"
wait_window "$app" '^Vantrel$'

keys "$main" alt+t
wait_window "$app" '.*' "$main"
tools_menu=$WID
keys "$tools_menu" z
wait_window_gone "$tools_menu"
wait_window "$app" '^ZOR Configuration$' "$main"
prefs=$WID
sleep 0.5
screenshot "$prefs" "$shots/preferences.png"
kill "$app"
wait "$app" 2>/dev/null

# The lending desk: labels with barcodes, the long loans list and a scan, in
# a run of their own.
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
# Options > Print Labels with "Barcode of the catalog number" ticked, and its
# preview (the page drawn once the window has settled).
keys "$list" alt+o l
wait_window "$app" '^Vantrel$' "$main" "$list"
labels=$WID
keys "$labels" alt+b
sleep 0.3
screenshot "$labels" "$shots/label-dialog.png"
keys "$labels" alt+v
wait_window "$app" '^Print Preview$'
preview=$WID
sleep 1.5
screenshot "$preview" "$shots/label-barcodes.png"
keys "$preview" Escape
wait_window_gone "$preview"
keys "$labels" alt+q
wait_window_gone "$labels"
keys "$list" alt+o x
wait_window "$app" '^Vantrel$'

# Reports > QUICK LISTS > ON LOAN longer than…, on its first answer (30 days).
keys "$main" alt+r q g
answer_box "$app" '^Vantrel$' "" "$main"
wait_window "$app" 'Records Listed$' "$main"
list=$WID
sleep 0.5
screenshot "$list" "$shots/loans-by-age.png"
keys "$list" alt+o x
wait_window "$app" '^Vantrel$'

# Tools > LOAN OUT / RECEIVE BACK after a scanner sent three numbers of the
# samples (each ended by Enter, as a scanner ends them).
keys "$main" alt+t l
wait_window "$app" '^Vantrel$' "$main"
bulk=$WID
type_text "$bulk" "Dale Hurley"
keys "$bulk" Tab
focus "$bulk"
xdotool type --delay 2 "$(printf 'LK-1990\rMU-2002\rGM-4003\r')" || fail "xdotool type failed"
sleep 0.5
screenshot "$bulk" "$shots/loan-receive-scan.png"
keys "$bulk" Escape
wait_window_gone "$bulk"
wait_window "$app" '^Vantrel$'

kill "$app"
wait "$app" 2>/dev/null

# The inventory totals take the main window's place until the program ends.
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
keys "$main" alt+r t
wait_window "$app" '^ZOR Inventory$' "$main"
inventory=$WID
# Four media types of the samples in the first rows (typed: the drop-downs find
# an entry by its first letters), then Calculate.
for media in "Audio CD" "Book, Hardcover" "Video Tape, VHS" "Game, Board"; do
  keys "$inventory" Tab
  type_text "$inventory" "$media"
  sleep 1.2  # the drop-down's type-ahead ends after a pause
done
keys "$inventory" alt+c
sleep 1
screenshot "$inventory" "$shots/inventory-totals.png"
keys "$inventory" alt+t
sleep 1
screenshot "$inventory" "$shots/inventory-charts.png"
kill "$app"
wait "$app" 2>/dev/null

# The import match window, on a library of one record (so no overwrite question).
rm -f RECORDS.ZOR
printf 'Title,Artist,Notes\r\n"Blue Hour","Rafael Ib\xE1\xF1ez Trio","Recorded live"\r\n' >list.csv
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
keys "$main" alt+f i a
wait_window "$app" '^import ASCII \(comma delimited\)$' "$main"
dialog=$WID
type_text "$dialog" list.csv
wait_typed "$dialog" list.csv
keys "$dialog" End Return
wait_window_gone "$dialog"
wait_window "$app" '^ZOR - ASCII IMPORT$' "$main"
form=$WID
sleep 0.5
screenshot "$form" "$shots/import-match.png"
kill "$app"
wait "$app" 2>/dev/null
echo "pictures written to $shots"
