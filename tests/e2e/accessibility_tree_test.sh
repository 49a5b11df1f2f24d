#!/usr/bin/env bash
# The real program's accessibility tree as a screen reader reads it over AT-SPI
# (the window tests see Qt's in-process interfaces only): on a lent record of
# the SAMPLES library and in the windows reached from it, every control has a
# name or a caption, every combo box its value and list, and no value is named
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
# "NO ONE", under the borrower's name on screen, is not read beside it.
tree_has '^NO ONE$' && fail "the tree of a lent record holds NO ONE (tree: $LOGS/main.tree)"

checked() {  # WINDOW_REGEX WHAT
  local out
  out=$(atspi check "$app" "$1" 2>&1) || {
    atspi dump "$app" "$1" >"$LOGS/$2.tree" 2>&1
    fail "$2, read over AT-SPI: $out (tree: $LOGS/$2.tree)"
  }
}
checked 'SAMPLES\.ZOR$' "main window"

keys "$main" alt+r t
wait_window "$app" '^ZOR Inventory$'
inventory=$WID
wait_for "the inventory in the tree" tree_has '^ZOR Inventory$'
checked '^ZOR Inventory$' "inventory"
keys "$inventory" Escape
wait_window_gone "$inventory"

keys "$main" alt+t s
wait_window "$app" '^ZOR Sort Library$'
sorting=$WID
wait_for "the sort window in the tree" tree_has '^ZOR Sort Library$'
checked '^ZOR Sort Library$' "sort window"
keys "$sorting" Escape
wait_window_gone "$sorting"

keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
wait_for "the list in the tree" tree_has 'Records Listed$'
checked 'Records Listed$' "list window"
keys "$list" alt+o h
wait_window "$app" '^ZOR - Header Editor$'
header=$WID
wait_for "the header editor in the tree" tree_has '^ZOR - Header Editor$'
checked '^ZOR - Header Editor$' "header editor"
keys "$header" Escape
wait_window_gone "$header"
keys "$list" alt+o x
wait_window_gone "$list"

keys "$main" F12
wait_exit "$app"
