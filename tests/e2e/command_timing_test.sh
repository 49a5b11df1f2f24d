#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command timing script still drives every command to its end: one run of
# each on a small library. Only that each row of its table holds a figure is
# checked, never the figure itself.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

RUNS=1 RECORDS=300 bash "$SRC/bench/command_timing.sh" "$VANTREL" "$TOOL" "$SRC" >"$LOGS/timing.txt" 2>"$LOGS/timing.err" ||
  fail "bench/command_timing.sh failed: $(tail -n 15 "$LOGS/timing.err")"
rows=$(grep -c -E '^\| [^|]+ \| [0-9]+\.[0-9] \| [0-9]+\.[0-9] \| [0-9]+\.[0-9] \|$' "$LOGS/timing.txt")
assert_eq 12 "$rows" "rows with figures in the table:
$(cat "$LOGS/timing.txt")"
for command in "Start-up to record 1" "Start-up: exec to main()" "Start-up: main() to the start" "Start-up: the timer's end" "LIST ALL" "Print the 300-line list to PDF" "ALL FIELDS search" "Sort by title" \
  "Export ASCIICOM.TXT" "Export ZOR.MDB" "Backup to a folder" "Import CSV of 300 lines"; do
  grep -q -F "| $command" "$LOGS/timing.txt" || fail "no row '$command' in the table"
done
