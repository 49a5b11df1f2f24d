#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Backup and restore through a folder: three records typed in beside the
# default library's record 1, Tools > BACKUP / RESTORE, "Folder..." answered
# with a folder, BACKUP (insert prompt OK, "Backup Successful!"); ZORBAKUP.1 in
# the folder holds the library's records in 1500-byte slots, the last cut to
# the record's 1357 bytes, with ZORBAKUP.ID beside it. Two records are then
# killed (Shift+Del, Yes), and RESTORE from the same folder (warning Yes,
# insert prompt OK, "Restore Successful") brings the records back. A second
# BACKUP into the same folder asks before it replaces the set there (Yes), and
# leaves the new set alone in the folder: no temporaries, no file of the old.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

MEDIUM="$E2E_BASE/medium"  # the folder standing in for the diskette
mkdir "$MEDIUM"

# Waits for the message box the action before opened, keeps a picture of it
# under NAME and presses KEY; waits until it has gone. What the boxes said
# shows in the files afterwards.
answer_message() {  # NAME KEY
  wait_for "message box ($1)" message_box_shown "$app"
  local box=$WID
  screenshot "$box" "$LOGS/$1.png"
  keys "$box" "$2"
  wait_window_gone "$box"
}

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

new_record() {  # MEDIA_TYPE TITLE
  keys "$main" ctrl+a
  type_text "$main" "$1"
  keys "$main" Return Return Return
  type_text "$main" "$2"
}
new_record "Book" "Harbour Lights"
new_record "Audio CD" "Quiet Rivers"
new_record "Book" "Copper Kettle"
wait_typed "$main" "Copper Kettle"

titles() {  # FILE
  dump_library "$1"
  jq -r -s '.[].Title' "$LOGS/dump.json"
}

# Opens the backup window and answers its "Folder..." with the medium folder;
# sets BACKUP_WID. The window opens with the focus on BACKUP, the first of its
# controls, so Shift+Tab goes round to "Folder...", the last. The buttons are
# then pressed with their Alt keys.
open_backup_window() {
  keys "$main" alt+t b
  # Without a diskette drive (none here, as a rule) the program says so first.
  wait_window "$app" '^(ZOR Backup & Restore|Vantrel)$' "$main"
  if [ "$(window_name "$WID")" == Vantrel ]; then
    keys "$WID" Return
    wait_window_gone "$WID"
    wait_window "$app" '^ZOR Backup & Restore$'
  fi
  BACKUP_WID=$WID
  keys "$BACKUP_WID" shift+Tab space
  wait_window "$app" '^Folder to Use$'
  local dialog=$WID
  # Qt's own folder dialog has the focus in its "Directory:" line edit.
  keys "$dialog" ctrl+a
  type_text "$dialog" "$MEDIUM"
  wait_typed "$dialog" "$MEDIUM"
  keys "$dialog" End Return
  wait_window_gone "$dialog"
}

# --- backup ---------------------------------------------------------------

open_backup_window
screenshot "$BACKUP_WID" "$LOGS/backup-window.png"
titles RECORDS.ZOR >"$LOGS/before.txt"
assert_eq 4 "$(wc -l <"$LOGS/before.txt")" "records before the backup"
grep -qx "Copper Kettle" "$LOGS/before.txt" || fail "the typed record was not stored when the backup window opened"
cp RECORDS.ZOR "$LOGS/library-at-backup.ZOR"

# Alt+B: BACKUP, right after the folder dialog closed.
press_until_window "$app" "$BACKUP_WID" alt+b '^Vantrel$' "$main"
answer_message backup-insert Return
answer_message backup-successful Return
wait_window_gone "$BACKUP_WID"

# ZORBAKUP.1: each record's 1357 bytes in a 1500-byte slot, zeros between, the
# last slot cut short; record 1 carries the count (4, as the library's has).
lib="$LOGS/library-at-backup.ZOR"
expected="$LOGS/expected-ZORBAKUP.1"
: >"$expected"
for r in 1 2 3 4; do
  [ "$r" -gt 1 ] && head -c 143 /dev/zero >>"$expected"
  dd if="$lib" of="$LOGS/rec" bs=1 skip=$(((r - 1) * 1500)) count=1357 status=none
  cat "$LOGS/rec" >>"$expected"
done
assert_file_size "$MEDIUM/ZORBAKUP.1" $((3 * 1500 + 1357))
assert_same_bytes "$expected" "$MEDIUM/ZORBAKUP.1"
[ -f "$MEDIUM/ZORBAKUP.ID" ] || fail "no ZORBAKUP.ID beside ZORBAKUP.1"

# --- kill two records, restore ------------------------------------------------

for _ in 1 2; do
  press_until_window "$app" "$main" shift+Delete '^ZOR Confirm$'
  confirm=$WID
  keys "$confirm" alt+y
  wait_window_gone "$confirm"
done
record_count_is() { library_info RECORDS.ZOR; [ "$(info_value records)" == "$1" ]; }
wait_for "two records left after the kills" record_count_is 2

open_backup_window
press_until_window "$app" "$BACKUP_WID" alt+r '^ZOR Confirm$'  # RESTORE
warning=$WID
screenshot "$warning" "$LOGS/restore-warning.png"
keys "$warning" alt+y
wait_window_gone "$warning"
answer_message restore-insert Return
answer_message restore-successful Return
wait_window_gone "$BACKUP_WID"

restored() { titles RECORDS.ZOR >"$LOGS/after.txt" && cmp -s "$LOGS/before.txt" "$LOGS/after.txt"; }
wait_for "the original titles back after the restore" restored

# --- a second backup into the folder that holds the first ------------------------

first_id=$(tr -d '\r' <"$MEDIUM/ZORBAKUP.ID" | sed -n 's/^set=//p')
touch "$MEDIUM/notes.txt"  # the user's own file beside the set
open_backup_window
press_until_window "$app" "$BACKUP_WID" alt+b '^Vantrel$' "$main"
answer_message backup-again-insert Return
wait_window "$app" '^ZOR Confirm$'
replace=$WID
screenshot "$replace" "$LOGS/backup-replace-question.png"
keys "$replace" alt+y
wait_window_gone "$replace"
answer_message backup-again-successful Return
wait_window_gone "$BACKUP_WID"
assert_eq "ZORBAKUP.1 ZORBAKUP.ID notes.txt" "$(cd "$MEDIUM" && LC_ALL=C ls | xargs)" "files in the folder"
second_id=$(tr -d '\r' <"$MEDIUM/ZORBAKUP.ID" | sed -n 's/^set=//p')
[ -n "$second_id" ] && [ "$second_id" != "$first_id" ] || fail "ZORBAKUP.ID still names the first set ($first_id)"
assert_file_size "$MEDIUM/ZORBAKUP.1" $((3 * 1500 + 1357))

keys "$main" F12
wait_exit "$app"
titles RECORDS.ZOR >"$LOGS/after-exit.txt"
assert_same_bytes "$LOGS/before.txt" "$LOGS/after-exit.txt"
