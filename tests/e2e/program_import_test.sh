#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Importing an older program's files into the default library: File > IMPORT
# from > SONGBASE.DAT or MYMUSIC.DAT with a file named in small letters, then
# VCRBASE.DAT or MYVIDEOS.DAT, whose overwrite warning is first answered with
# Enter (No: the library stays byte for byte) and then with Yes. The records
# are the file's, and still there after a restart.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# music record: title, the artist's second and first name parts, album, date,
# media type, catalog number, comments, key phrases at their byte positions
music_record() {  # TITLE SECOND FIRST ALBUM DATE MEDIA CATALOG COMMENTS KEYS
  printf '%-50s%-50s%-50s%10s%-50s%30s%-10s%-20s%2s%-15s%15s%-31s%43s%-31s%43s' \
    "$1" "$2" "$3" "" "$4" "" "$5" "$6" "" "$7" "" "$8" "" "$9" ""
}
# video record: title, date, cast, catalog number, counter, length, notes, key
# phrases; the counter's 5 bytes begin on the catalog number's tenth, so a
# 4-digit counter stands at their right.
video_record() {  # TITLE DATE CAST CATALOG COUNTER LENGTH NOTES KEYS
  printf '%-50s%50s%-10s%4s%-50s%10s%-9s%5s%-3s%1s%-74s%-74s' \
    "$1" "" "$2" "" "$3" "" "$4" "$5" "$6" "" "$7" "$8"
}
{
  music_record "Help!" "John" "Lennon" "Help!" "08-06-1965" "Audio CD" "PCS 3071" "mono" "film"
  music_record "Blue" "Joni" "Mitchell" "Blue" "06-22-1971" "LP" "MS 2038" "" "folk"
} >mymusic.dat
{
  video_record "Casablanca" "1942" "Bogart, Bergman" "VT-0001" "1234" "102" "off air" "classic"
  video_record "Vertigo" "1958" "Stewart, Novak" "VT-0002" "2345" "128" "" ""
  video_record "Psycho" "1960" "Perkins, Leigh" "VT-0003" "3456" "109" "" "horror"
} >VCRBASE.DAT
assert_file_size mymusic.dat 900
assert_file_size VCRBASE.DAT 1020

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
ls -a >"$LOGS/files-before.txt"

# Opens File > IMPORT from > ITEM (its access key) and picks FILE in the open dialog.
import_from() {  # ITEM_KEY DIALOG_TITLE FILE
  keys "$main" alt+f i "$1"
  wait_window "$app" "^$2\$" "$main"
  local dialog=$WID
  # Qt's own file dialog has the focus in its file name box, in the working folder.
  type_text "$dialog" "$3"
  wait_typed "$dialog" "$3"
  keys "$dialog" End Return
  wait_window_gone "$dialog"
}

# The default library holds one record: no warning, straight to the import.
import_from s "import SONGBASE.DAT or MYMUSIC.DAT" mymusic.dat
wait_window "$app" '^Vantrel$' "$main"
done_box=$WID
screenshot "$done_box" "$LOGS/music-complete.png"
keys "$done_box" Return
wait_window_gone "$done_box"
dump_library RECORDS.ZOR
assert_eq 2 "$(record_count_dumped)" "records after the music import"
assert_field 1 Title "Help!"
assert_field 1 Artist "Lennon, John"
assert_field 2 Artist "Mitchell, Joni"
assert_field 1 Media_Type "Audio CD"
assert_field 2 Catalog_Number "MS 2038"
assert_field 1 Notes $'Album Title: Help!\r\n\r\nComments: mono\r\n\r\nKey Phrases: film'
screenshot "$main" "$LOGS/after-music.png"

# Two records now: the warning comes, and Enter is its default No.
cp RECORDS.ZOR "$LOGS/before-video.ZOR"
import_from v "import MYVIDEOS.DAT or VCRBASE.DAT" VCRBASE.DAT
wait_window "$app" '^ZOR Confirm$' "$main"
warning=$WID
keys "$warning" Return
wait_window_gone "$warning"
assert_same_bytes "$LOGS/before-video.ZOR" RECORDS.ZOR

import_from v "import MYVIDEOS.DAT or VCRBASE.DAT" VCRBASE.DAT
wait_window "$app" '^ZOR Confirm$' "$main"
warning=$WID
keys "$warning" alt+y
wait_window_gone "$warning"
wait_window "$app" '^Vantrel$' "$main"
done_box=$WID
keys "$done_box" Return
wait_window_gone "$done_box"
dump_library RECORDS.ZOR
assert_eq 3 "$(record_count_dumped)" "records after the video import"
assert_field 1 Title "Casablanca"
assert_field 3 Artist "Perkins, Leigh"
assert_field 2 Media_Type "Video Tape"
assert_field 1 Catalog_Number "VT-0001"
assert_field 1 Notes $'Counter:  1234\r\nLength: 102\r\n\r\nNotes: off air\r\n\r\nKey Phrases: classic'
library_info RECORDS.ZOR
assert_eq "true" "$(info_value "edit lock")" "edit lock of the station still editing"
ls -a >"$LOGS/files-after.txt"
cmp -s "$LOGS/files-before.txt" "$LOGS/files-after.txt" ||
  fail "files changed by the imports: $(diff "$LOGS/files-before.txt" "$LOGS/files-after.txt" | tr '\n' ' ')"

keys "$main" F12
wait_exit "$app"

start_vantrel
app=$PID
wait_main_window "$app"
keys "$MAIN_WID" F12
wait_exit "$app"
dump_library RECORDS.ZOR
assert_eq 3 "$(record_count_dumped)" "records after a restart"
assert_field 2 Title "Vertigo"
