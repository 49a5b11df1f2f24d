#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's accessibility tree as a screen reader reads it over AT-SPI
# (the window tests see Qt's in-process interfaces only): on a lent record of
# the SAMPLES library and in every window and dialog reached from it by the
# menus' access keys, every control has a name or a caption, every combo box
# its value and its list with the entry shown selected, and no value is named
# by its caption; the borrower's name, the loan date and the counters are there.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/screen_reader.sh"
e2e_init "$@"
start_accessibility_bus

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
press_until_window "$app" "$main" ctrl+o '^OPEN Library File$' "$main"
dialog=$WID
type_text "$dialog" SAMPLES.ZOR
wait_typed "$dialog" SAMPLES.ZOR
keys "$dialog" End Return
wait_window_gone "$dialog"
wait_title "$main" 'SAMPLES\.ZOR$'

tree_has() {  # REGEX
  atspi find "$app" "$1" >/dev/null 2>&1
}

# Record 3 is lent: "The Lantern Keepers, Vol. 2", to Helen Birchwood since 09-02-1995.
keys "$main" F7 F7
wait_for "record 3 shown in the tree" tree_has '^Record +3 +of +72$'
for value in '^Helen Birchwood$' '^09-02-1995$' '^ *3$' '^05-20-1995$' '^Tomas Quill$' \
  '^ *NO CRITERIA \(ALL Records\)$'; do
  tree_has "$value" || fail "no object of the tree reads /$value/ (tree: $LOGS/main.tree)"
done
atspi dump "$app" 'SAMPLES' >"$LOGS/main.tree"
# The index bar is a status bar named by the position it shows.
grep -Eq "^ *\[status bar\] 'Record 3 of 72'" "$LOGS/main.tree" ||
  fail "the index bar is not a status bar named 'Record 3 of 72' (tree: $LOGS/main.tree)"
# "NO ONE", under the borrower's name on screen, is not read beside it.
tree_has '^NO ONE$' && fail "the tree of a lent record holds NO ONE (tree: $LOGS/main.tree)"

checked() {  # WINDOW_REGEX WHAT
  local out
  atspi dump "$app" "$1" >"$LOGS/$2.tree" 2>&1
  out=$(atspi check "$app" "$1" 2>&1) || {
    fail "$2, read over AT-SPI: $out (tree: $LOGS/$2.tree)"
  }
}
checked 'SAMPLES\.ZOR$' "main window"

# A window titled REGEX is shown in the tree (a hidden one of the same title,
# such as the busy window, does not count).
window_in_tree() {  # REGEX
  atspi dump "$app" "$1" 2>/dev/null | grep -Eq '^\[(frame|dialog|window|alert)\] .*showing'
}

# Opens a window by its keys in OWNER as a user does, checks its tree and
# closes it with Escape; KNOWN windows already shown are not taken for it.
checked_window() {  # OWNER KEYS TITLE_REGEX WHAT [KNOWN_WID...]
  local owner=$1 keys_=$2 title=$3 what=$4
  shift 4
  # shellcheck disable=SC2086 # the keys are words
  keys "$owner" $keys_
  wait_window "$app" "$title" "$@"
  local shown=$WID
  wait_for "the $what in the tree" window_in_tree "$title"
  checked "$title" "$what"
  keys "$shown" Escape
  wait_window_gone "$shown"
}

checked_window "$main" "alt+r t" '^ZOR Inventory$' "inventory"
checked_window "$main" "alt+t s" '^ZOR Sort Library$' "sort window"
checked_window "$main" "alt+t r" '^Vantrel$' "search and replace window" "$main"
checked_window "$main" "alt+e g" '^Vantrel$' "Go To box" "$main"
checked_window "$main" "alt+t l" '^Vantrel$' "loan and receive window" "$main"
# The preferences, both pages: Ctrl+Tab turns to the media types and categories.
keys "$main" alt+t z
wait_window "$app" '^ZOR Configuration$'
preferences=$WID
wait_for "the preferences in the tree" window_in_tree '^ZOR Configuration$'
checked '^ZOR Configuration$' "preferences"
page_shown() {  # NAME
  atspi dump "$app" '^ZOR Configuration$' 2>/dev/null | grep -Eq "^ *\[list\] '$1' .*showing"
}
keys "$preferences" ctrl+Tab
wait_for "the media types page in the tree" page_shown 'Media Types'
checked '^ZOR Configuration$' "preferences, media types page"
keys "$preferences" Escape
wait_window_gone "$preferences"
checked_window "$main" "alt+h a" '^About Vantrel$' "about window"

# Without a diskette drive (none here, as a rule) the program says so first.
keys "$main" alt+t b
wait_window "$app" '^(ZOR Backup & Restore|Vantrel)$' "$main"
if [ "$(window_name "$WID")" == Vantrel ]; then
  checked '^Vantrel$' "no-diskette message"
  keys "$WID" Return
  wait_window_gone "$WID"
  wait_window "$app" '^ZOR Backup & Restore$'
fi
backup=$WID
wait_for "the backup window in the tree" window_in_tree '^ZOR Backup & Restore$'
checked '^ZOR Backup & Restore$' "backup window"
keys "$backup" Escape
wait_window_gone "$backup"

# The CSV match window, on a file of field names and one record.
printf 'Title,Artist\nBlue Moon,Ella\n' >list.csv
keys "$main" alt+f i a
wait_window "$app" '^import ASCII \(comma delimited\)$' "$main"
dialog=$WID
type_text "$dialog" list.csv
wait_typed "$dialog" list.csv
keys "$dialog" End Return
wait_window_gone "$dialog"
# The warning that importing overwrites the open library comes first; Yes only
# goes on to the match window, nothing is imported before its IMPORT.
wait_window "$app" '^(ZOR - ASCII IMPORT|ZOR Confirm)$' "$main"
if [ "$(window_name "$WID")" == "ZOR Confirm" ]; then
  checked '^ZOR Confirm$' "overwrite warning"
  keys "$WID" alt+y
  wait_window_gone "$WID"
  wait_window "$app" '^ZOR - ASCII IMPORT$' "$main"
fi
match=$WID
wait_for "the match window in the tree" window_in_tree '^ZOR - ASCII IMPORT$'
checked '^ZOR - ASCII IMPORT$' "CSV match window"
keys "$match" Escape
wait_window_gone "$match"

keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
wait_for "the list in the tree" tree_has 'Records Listed$'
checked 'Records Listed$' "list window"
checked_window "$list" "alt+o h" '^ZOR - Header Editor$' "header editor"
checked_window "$list" "alt+o s" '^Vantrel$' "search-the-list dialog" "$main"
checked_window "$list" "alt+o p" '^Print List$' "print list dialog"
checked_window "$list" "alt+o l" '^Vantrel$' "label dialog" "$main"
checked_window "$list" "alt+o e" '^EXPORT List to Text File  \(LIST\.TXT\)$' "list export dialog"
keys "$list" alt+o x
wait_window_gone "$list"

keys "$main" F12
wait_exit "$app"
