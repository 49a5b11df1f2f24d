#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A keyboard-wedge barcode scanner at the Loan & Receive window: it types a
# catalog number and Enter far faster than a person. 50 numbers of up to 15
# characters (letters, digits, blanks and dashes) go into the Catalog Number
# box at 1 ms a key, each followed by Enter, first into an empty list and then
# behind 950 numbers already listed; Ctrl+C on the list copies what it holds,
# which must be every number, in capitals, in the order typed. Run once with no
# window manager and once under openbox.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (scripts/install-deps.sh installs it)"

# NUMBER N of the batch named PREFIX: from 1 to 15 characters, ASCII only
# (xdotool type is exact for ASCII; other letters are pasted in other tests).
number() {  # PREFIX N
  local shapes=("A" "7" "B-12" "LK 1990" "x9y8z7" "INV-9001" "ab cd ef 12" "123456789012345" "QWERTYUIOPASDFG"
    "Z-0 1-2 3-4 5-6")
  local base=${shapes[$(($2 % ${#shapes[@]}))]}
  local tag="$1$2"
  # The batch's tag in front keeps every number apart; cut to 15 characters.
  local n="$tag $base"
  printf '%s' "${n:0:15}"
}

batch() {  # PREFIX FROM TO: the numbers, one a line, as the scanner sends them
  local i
  for ((i = $2; i <= $3; i++)); do
    number "$1" "$i"
    printf '\n'
  done
}

# What the list shows for a batch: capitals, no blanks at the ends.
listed() {  # FILE
  tr '[:lower:]' '[:upper:]' <"$1" | sed 's/^ *//; s/ *$//'
}

# Types FILE's lines as a scanner does: 1 ms between keys, Enter after each
# (xdotool types a carriage return as Return; a line feed it drops).
scan() {  # WID FILE
  focus "$1"
  tr '\n' '\r' <"$2" >"$2.keys"
  xdotool type --delay 1 --file "$2.keys" || fail "xdotool could not type $2"
}

# Copies the list with Ctrl+C (two Tabs from the Catalog Number box: ADD, the
# list) and waits until the clipboard holds EXPECTED_FILE's lines.
assert_listed() {  # WID EXPECTED_FILE WHAT
  keys "$1" Tab Tab ctrl+c
  wait_for "$3: the list holding $(wc -l <"$2") numbers in order" clipboard_is "$(cat "$2")"
  # Back into the Catalog Number box (list, LOAN, RECEIVE, QUIT, the borrower, the box).
  keys "$1" shift+Tab shift+Tab
}

one_round() {  # LABEL
  rm -f ./*.ZOR ZOR.CFG ./*.lst vantrel-*.cfg
  start_vantrel
  local app=$PID
  wait_main_window "$app"
  local main=$MAIN_WID
  keys "$main" alt+t l
  wait_window "$app" '^Vantrel$' "$main"
  local bulk=$WID
  # The focus starts in "Who's Borrowing?"; Tab reaches Catalog Number.
  keys "$bulk" Tab

  batch "S" 1 50 >"$LOGS/first-$1.txt"
  scan "$bulk" "$LOGS/first-$1.txt"
  listed "$LOGS/first-$1.txt" >"$LOGS/first-$1.expected"
  assert_listed "$bulk" "$LOGS/first-$1.expected" "50 scanned into an empty list ($1)"
  screenshot "$bulk" "$LOGS/scanned-$1.png"

  # A long list: 900 more (950 in all), then the 50 timed ones behind them.
  batch "L" 1 900 >"$LOGS/long-$1.txt"
  scan "$bulk" "$LOGS/long-$1.txt"
  batch "T" 1 50 >"$LOGS/last-$1.txt"
  scan "$bulk" "$LOGS/last-$1.txt"
  cat "$LOGS/first-$1.txt" "$LOGS/long-$1.txt" "$LOGS/last-$1.txt" >"$LOGS/all-$1.txt"
  listed "$LOGS/all-$1.txt" >"$LOGS/all-$1.expected"
  assert_eq 1000 "$(wc -l <"$LOGS/all-$1.expected")" "numbers sent ($1)"
  assert_listed "$bulk" "$LOGS/all-$1.expected" "50 scanned behind 950 ($1)"

  keys "$bulk" Escape
  wait_window_gone "$bulk"
  keys "$main" F12
  wait_exit "$app"
}

one_round no-wm

openbox >"$LOGS/openbox.log" 2>&1 &
wm=$!
E2E_PIDS+=("$wm")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "openbox running" wm_running
one_round openbox
kill "$wm"
wait "$wm" 2>/dev/null
