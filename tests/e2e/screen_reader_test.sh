#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A walk through the SAMPLES library as a blind user takes it, with Debian's
# Orca listening on the accessibility bus (no sound: what it says is read from
# its log): Tab through a lent record, its loan panel and Search By; F7; the
# list of all records, Down, Enter. Orca must say the borrower, the loan date,
# the counters, Search By's field and the new record's position. It runs under
# openbox, as a desktop has a window manager deciding where the keyboard goes.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/screen_reader.sh"
e2e_init "$@"
command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/install-deps.sh installs it)"
openbox >"$LOGS/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "openbox running" wm_running
start_accessibility_bus
start_orca

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
press_until_window "$app" "$main" ctrl+o '^OPEN Library File$' "$main"
dialog=$WID
# One paste rather than a key a letter: Orca speaks each key typed, and keys
# pressed faster than it speaks can leave it and the registry waiting on each other.
wait_orca_idle
paste_text "$dialog" SAMPLES.ZOR
# The dialog's Open button pressed through the accessibility tree: a key released
# while Orca works through the burst of a window closing and a library opening
# can leave Orca and the registry waiting on each other for their whole timeout.
wait_orca_idle
atspi press "$app" '^OPEN Library File$' Open || fail "cannot press the dialog's Open button"
wait_window_gone "$dialog"
wait_title "$main" 'SAMPLES\.ZOR$'
wait_spoken 'SAMPLES\.ZOR frame'

# Moving to another record is told.
speech_mark
heard_keys "$main" F7
wait_spoken '^(notification )?Record 2 of 72\.?$' "F7"
speech_mark
heard_keys "$main" F7
wait_spoken '^(notification )?Record 3 of 72\.?$' "F7"

# Presses Tab until Orca has said a line matching REGEX since the mark. Each
# press waits for Orca's echo of the key and for Orca to finish what it says of
# the new focus, so no press runs ahead of what it says.
tab_until() {  # REGEX MAX_PRESSES
  local i echoes
  for ((i = 0; i < $2; i++)); do
    spoken_since_matches "$SPEECH_MARK" "$1" && return 0
    echoes=$(spoken_since "$SPEECH_MARK" | grep -c '^tab $')
    heard_keys "$main" Tab
    wait_for "Orca's echo of Tab" test "$(spoken_since "$SPEECH_MARK" | grep -c '^tab $')" -gt "$echoes"
    wait_orca_idle  # what the new focus is said after the echo
  done
  wait_spoken "$1" "Tab through the record"
}

# Record 3, "The Lantern Keepers, Vol. 2", is on loan to Helen Birchwood.
speech_mark
tab_until '^Search By' 30
wait_spoken 'NO CRITERIA \(ALL Records\)' "Search By's field"
walk=$(spoken_since "$SPEECH_MARK")
printf '%s\n' "$walk" >"$LOGS/walk.spoken"
for line in 'Helen Birchwood' 'Date Loaned:? 09-02-1995' 'Total Times Borrowed:? +3' 'Last borrowed:? 05-20-1995' \
  'By:? Tomas Quill' 'The Lantern Keepers, Vol\. 2'; do
  grep -Eq -- "$line" <<<"$walk" || fail "Orca did not say /$line/ on the walk through record 3 (said: $LOGS/walk.spoken)"
done
# The borrower is said once, not beside a hidden "NO ONE".
grep -q 'NO ONE' <<<"$walk" && fail "Orca said NO ONE on a lent record (said: $LOGS/walk.spoken)"

# Search By steps with Down and Home, saying each field, the keyboard kept there.
speech_mark
heard_keys "$main" Down
wait_spoken '^notification .*ALL FIELDS' "Down in Search By"
speech_mark
heard_keys "$main" Down
wait_spoken '^notification Title\.?$' "Down again in Search By"
speech_mark
heard_keys "$main" Home
wait_spoken '^notification NO CRITERIA \(ALL Records\)' "Home in Search By"
spoken_since "$SPEECH_MARK" | grep -q 'Lock on' && fail "the keyboard left Search By for Lock On"

speech_mark
heard_keys "$main" F7
wait_spoken '^(notification )?Record 4 of 72\.?$' "F7 after the walk"

# The list of all records takes the keyboard on its first line, read with its
# columns' captions; Down reads the next one, and Enter shows its record.
speech_mark
heard_keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
wait_spoken '^Title: ' "the list's first line"
speech_mark
heard_keys "$list" Down
wait_spoken '^Title: ' "the list's second line"
second=$(spoken_since "$SPEECH_MARK" | grep -m1 '^Title: ' | sed 's/^Title: \(.*\), Media Type: .*/\1/')
speech_mark
heard_keys "$list" Return
wait_window_gone "$list"
wait_spoken '^(notification )?Record [0-9]+ of 72\.?$' "Enter on the list"
position=$(spoken_since "$SPEECH_MARK" | sed -En 's/^(notification )?Record ([0-9]*) of 72\.*$/\2/p' | tail -n1)
dump_library SAMPLES.ZOR
assert_eq "$second" "$(field "$position" Title)" "the record Enter showed (Orca said record $position)"

keys "$main" F12
wait_exit "$app"
kill "${E2E_PIDS[0]}"  # openbox
