#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The commands a user waits for, timed in the real program from its own marks:
# run with VANTREL_TIMING naming a file, the program appends a line
# "<CLOCK_MONOTONIC ns> <mark>" when a command starts (its menu item or button),
# when its work begins and ends, when record 1 is shown and the list drawn, and
# around every question, dialog and fixed timer it waits on. A figure is the
# time from the command's start to its end less those waits: what the script
# costs (each xdotool call, each poll) is no part of it, and only marks written
# after the script acted are read, so one run cannot be taken for the last.
# Not a test: it prints the figures.
#   E2E_SCRIPT_TIMEOUT=900 tests/e2e/run-under-xvfb.sh bench/command_timing.sh BUILD/vantrel BUILD/vantrel-tool .
# RUNS=N repeats each command (default 5); RECORDS=N sizes the library and the
# CSV file (default 32000, the list limit).
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init "$@"
runs=${RUNS:-5}
records=${RECORDS:-32000}
E2E_TIMEOUT=120  # a command on 32,000 records under load

MARKS=$LOGS/marks.txt
: >"$MARKS"
export VANTREL_TIMING=$MARKS

# A library of RECORDS records in random title order (so that the first sort
# has work to do), and a CSV file of as many lines with a line of field names.
python3 - RECORDS.ZOR "$records" import.csv <<'PY'
import random, struct, sys
n = int(sys.argv[2])
order = list(range(1, n + 1))
random.Random(27).shuffle(order)
out = bytearray()
for i in range(1, n + 1):
    rec = bytearray(b' ' * 1357)
    struct.pack_into('<i', rec, 0, n if i == 1 else 0)
    rec[4:54] = ('Title %05d' % order[i - 1]).ljust(50).encode()
    rec[54:154] = ('Artist %d' % (i % 97)).ljust(100).encode()
    struct.pack_into('<h', rec, 159, 10)
    rec[161:1161] = ('Notes of record %d' % i).ljust(1000).encode()
    rec[1161:1181] = b'Audio CD'.ljust(20)
    rec[1251:1266] = ('CAT-%05d' % i).ljust(15).encode()
    struct.pack_into('<d', rec, 1266, 12.5)
    struct.pack_into('<h', rec, 1274, 1)
    rec[1306:1311] = b'5.2  '
    struct.pack_into('<h', rec, 1311, 0)
    struct.pack_into('<i', rec, 1313, 0)
    if i > 1:
        out += bytes(1500 - 1357)
    out += rec
open(sys.argv[1], 'wb').write(out)
with open(sys.argv[3], 'w', newline='') as csv:
    csv.write('Title,Artist,Media Type,Catalog Number,Notes\r\n')
    for i in range(1, n + 1):
        csv.write('"Imported %05d","Band %d",Audio CD,IMP-%05d,"A note on line %d, quoted"\r\n' % (i, i % 89, i, i))
PY
mkdir -p "$E2E_BASE/medium"

# --- marks --------------------------------------------------------------------

MARK_FROM=0
# Forgets the marks written so far: what follows reads only newer ones.
marks_from_now() { MARK_FROM=$(wc -l <"$MARKS"); }
new_marks() { tail -n "+$((MARK_FROM + 1))" "$MARKS"; }
new_mark_count() {  # REGEX (on the mark's name)
  new_marks | cut -d' ' -f2- | grep -c -E "$1"
}

# Waits until COUNT new marks match REGEX (default 1).
wait_mark() {  # REGEX [COUNT]
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [ "$(new_mark_count "$1")" -ge "${2:-1}" ]; do
    kill -0 "$app" 2>/dev/null || fail "vantrel ended while the mark /$1/ was awaited"
    [ "$(date +%s)" -lt "$deadline" ] || fail "no mark /$1/ within $E2E_TIMEOUT s (new marks: $(new_marks | tr '\n' ';'))"
    sleep 0.02
  done
}

# The figure of the command among the new marks, in ms: from the last mark
# matching START before the end to the FIRST or LAST mark matching END, less
# every wait (wait-begin to wait-end, nested ones counted once) in between.
figure() {  # START END first|last
  new_marks | awk -v s="$1" -v e="$2" -v which="$3" '
    { t[NR] = $1; sub(/^[0-9]+ /, ""); name[NR] = $0 }
    END {
      stop = 0
      for (i = 1; i <= NR; i++)
        if (name[i] ~ e && (which == "last" || stop == 0)) stop = i
      start = 0
      for (i = 1; i < stop; i++) if (name[i] ~ s) start = i
      if (!start || !stop) { print "none"; exit }
      waited = 0; depth = 0
      for (i = start + 1; i < stop; i++) {
        if (name[i] ~ /^wait-begin /) { if (depth++ == 0) from = t[i] }
        else if (name[i] ~ /^wait-end /) { if (--depth == 0) waited += t[i] - from }
      }
      printf "%.1f\n", (t[stop] - t[start] - waited) / 1e6
    }'
}

declare -A FIGURES
ORDER=()
# Files the command's figure under its name.
record_figure() {  # NAME START END first|last
  local f
  f=$(figure "$2" "$3" "$4")
  [ "$f" != none ] || fail "$1: no marks /$2/ ... /$3/ (new marks: $(new_marks | tr '\n' ';'))"
  [ -n "${FIGURES[$1]+x}" ] || ORDER+=("$1")
  FIGURES[$1]+="$f "
  echo "$1: $f ms" >&2
}

# --- questions ------------------------------------------------------------------

# The message box or confirmation shown now: sets WID, or returns 1. A box
# asked with no window active stands over none, like the busy window titled
# as it is: then it is the newer of the two (X gives a program's windows
# rising ids).
box_shown() {
  local id newest=
  for id in $(visible_windows "$app" '^(Vantrel|ZOR Confirm|ZOR 5\.2)$'); do
    [ "$id" == "$main" ] && continue
    is_message_box "$id" && WID=$id && return 0
    [ -z "$newest" ] || [ "$id" -gt "$newest" ] && newest=$id
  done
  [ -n "$newest" ] && WID=$newest
}

ANSWERED=0
# Answers the next question the program asks (a new "wait-begin message"
# mark): Yes on a confirmation, the default button on the others. A key lost
# under Xvfb is pressed again while the question stays unanswered.
answer_next() {
  ANSWERED=$((ANSWERED + 1))
  wait_mark '^wait-begin (message|input)$' "$ANSWERED"
  local key try
  for try in 1 2 3 4 5; do
    wait_for "the question on screen" box_shown
    key=Return
    [ "$(window_name "$WID")" == "ZOR Confirm" ] && key=alt+y
    keys "$WID" "$key"
    for _ in $(seq 50); do
      [ "$(new_mark_count '^wait-end (message|input)$')" -ge "$ANSWERED" ] && return 0
      sleep 0.02
    done
  done
  wait_mark '^wait-end (message|input)$' "$ANSWERED"
}

# Answers questions until a new mark matches REGEX.
answer_until() {  # REGEX
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [ "$(new_mark_count "$1")" -ge 1 ]; do
    if [ "$(new_mark_count '^wait-begin (message|input)$')" -gt "$ANSWERED" ]; then
      answer_next
      continue
    fi
    kill -0 "$app" 2>/dev/null || fail "vantrel ended while the mark /$1/ was awaited"
    [ "$(date +%s)" -lt "$deadline" ] || fail "no mark /$1/ within $E2E_TIMEOUT s"
    sleep 0.02
  done
}

# Starts an action: the marks and questions from here on are its own.
begin_action() { marks_from_now; ANSWERED=0; }

# Picks FILE in the open, save or folder dialog titled TITLE that is open now.
pick_file() {  # TITLE FILE
  wait_window "$app" "^$1\$" "$main"
  local dialog=$WID
  keys "$dialog" ctrl+a
  type_text "$dialog" "$2"
  wait_typed "$dialog" "$2"
  keys "$dialog" End Return
  wait_window_gone "$dialog"
}

back_to_main() {  # LIST_WID
  keys "$1" alt+o x
  wait_window_gone "$1"
  wait_main_window "$app"
  main=$MAIN_WID
}

# --- start-up to record 1 -----------------------------------------------------------

# Starts the program as start_vantrel does, with a "launch" mark written just
# before the exec, so that loading the program counts too.
start_timed() {
  E2E_RUNS=$((E2E_RUNS + 1))
  (cd "$WORK" && exec python3 -c '
import os, sys, time
with open(sys.argv[1], "a") as marks:
    marks.write("%d launch\n" % time.monotonic_ns())
os.execv(sys.argv[2], sys.argv[2:])' "$MARKS" "$VANTREL") >"$LOGS/vantrel-$E2E_RUNS.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}

for run in $(seq "$runs"); do
  begin_action
  start_timed
  app=$PID
  wait_mark '^record shown$'
  record_figure "Start-up to record 1 (less the start window's timer)" '^launch$' '^record shown$' first
  record_figure "Start-up: exec to main()" '^launch$' '^start$' first
  record_figure "Start-up: main() to the start window's timer" '^start$' '^wait-begin start timer$' first
  record_figure "Start-up: the timer's end to record 1" '^wait-end start timer$' '^record shown$' first
  wait_main_window "$app"
  keys "$MAIN_WID" F12
  wait_exit "$app"
done

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# --- LIST ALL, and printing that list ------------------------------------------------

list_all() {
  begin_action
  keys "$main" alt+r a
  answer_until '^list painted$'  # the list-limit message at 32,000
  wait_window "$app" 'Records Listed$' "$main"
  list=$WID
}
for run in $(seq "$runs"); do
  list_all
  record_figure "LIST ALL" '^menu rabar$' '^list painted$' first
  [ "$run" -eq "$runs" ] || back_to_main "$list"
done

# Options > Print List, Print, and in the print dialog "Print to File (PDF)"
# (the last of its printers) into a file.
for run in $(seq "$runs"); do
  begin_action
  keys "$list" alt+o p
  wait_window "$app" '^Print List$' "$main" "$list"
  list_dialog=$WID
  keys "$list_dialog" alt+p
  wait_window "$app" '^Print$' "$main" "$list" "$list_dialog"
  dialog=$WID
  pdf="$E2E_BASE/list-$run.pdf"
  keys "$dialog" alt+n End alt+f ctrl+a
  type_text "$dialog" "$pdf"
  wait_typed "$dialog" "$pdf"
  keys "$dialog" Return
  answer_until '^busy-end$'
  wait_window_gone "$list_dialog"
  [ -s "$pdf" ] || fail "$pdf was not written"
  record_figure "Print the $records-line list to PDF" '^button print$' '^busy-end$' last
done
back_to_main "$list"

# --- an ALL FIELDS search -------------------------------------------------------------

# Search By is the combo box at the right of the main window's criteria: a
# click opens its list, Down Return picks ALL FIELDS (the second entry) and puts
# the focus in Lock on.
xdotool mousemove --window "$main" 824 322 click 1
sleep 0.5
xdotool key Down Return
type_text "$main" "Artist 5"
wait_typed "$main" "Artist 5"
for run in $(seq "$runs"); do
  begin_action
  keys "$main" alt+r l
  answer_until '^list painted$'
  wait_window "$app" 'Records Listed$' "$main"
  list=$WID
  [[ $(window_name "$list") =~ ^\ ([0-9]+)\ \ of\ \ $records\ \ Records\ Listed$ ]] ||
    fail "ALL FIELDS search: list titled '$(window_name "$list")'"
  record_figure "ALL FIELDS search (\"Artist 5\", ${BASH_REMATCH[1]} matches)" '^menu rlbar$' '^list painted$' first
  back_to_main "$list"
done

# --- sort from the Tools menu -------------------------------------------------------------

for run in $(seq "$runs"); do
  begin_action
  keys "$main" alt+t s
  wait_window "$app" '^ZOR Sort Library$' "$main"
  sort_window=$WID
  keys "$sort_window" Return  # Start SORT, by title
  answer_until '^busy-end$'
  wait_window_gone "$sort_window"
  record_figure "Sort by title (Tools > SORT Library)" '^button sort$' '^busy-end$' last
done

# --- both exports -------------------------------------------------------------------

export_file() {  # NAME MENU_KEYS... : the command ends with its report
  local name=$1 item
  shift
  begin_action
  keys "$main" "$@"
  answer_until '^busy-end$'
  item=$(new_marks | grep -o -m1 'menu fe[a-z]*bar' | cut -d' ' -f2)
  record_figure "$name" "^menu $item\$" '^wait-begin (message|input)$' last
}
for run in $(seq "$runs"); do
  export_file "Export ASCIICOM.TXT" alt+f e a
  assert_file_size ASCIICOM.TXT "$(stat -c %s ASCIICOM.TXT)"
done
for run in $(seq "$runs"); do
  # Its item has no access key: the first of the submenu.
  export_file "Export ZOR.MDB" alt+f e Return
  [ -s ZOR.MDB ] || fail "ZOR.MDB was not written"
done

# --- backup to a folder -----------------------------------------------------------------

for run in $(seq "$runs"); do
  begin_action
  keys "$main" alt+t b
  # Without a diskette drive (none here, as a rule) the program says so first.
  wait_window "$app" '^(ZOR Backup & Restore|Vantrel)$' "$main"
  if [ "$(window_name "$WID")" == Vantrel ]; then
    answer_next
    wait_window "$app" '^ZOR Backup & Restore$' "$main"
  fi
  backup=$WID
  keys "$backup" shift+Tab space  # Folder...
  pick_file "Folder to Use" "$E2E_BASE/medium"
  keys "$backup" alt+b
  answer_until '^busy-end$'  # insert the medium, replace the set there, done
  wait_window_gone "$backup"
  [ -s "$E2E_BASE/medium/ZORBAKUP.1" ] || fail "no backup written"
  record_figure "Backup to a folder" '^button backup$' '^wait-begin (message|input)$' last
done

# --- CSV import through the match window -----------------------------------------------------

# Each into a new library of one record: the match window comes at once.
for run in $(seq "$runs"); do
  keys "$main" alt+f n
  pick_file "NAME the NEW Library File" "NEW$run.ZOR"
  wait_for "the new library" test -f "NEW$run.ZOR"
  begin_action
  keys "$main" alt+f i a
  pick_file "import ASCII \\(comma delimited\\)" import.csv
  wait_window "$app" '^ZOR - ASCII IMPORT$' "$main"
  form=$WID
  # The header box matches the fields by their names; then IMPORT by its access key.
  keys "$form" alt+f
  keys "$form" alt+i
  wait_window_gone "$form"
  answer_until '^wait-end (message|input)$'  # the report
  library_info "NEW$run.ZOR"
  # The new library's blank first record may be taken by the first line.
  [ "$(info_value records)" -ge "$records" ] || fail "NEW$run.ZOR holds $(info_value records) records after the import"
  record_figure "Import CSV of $records lines (match window)" '^button import$' '^wait-begin (message|input)$' last
done

keys "$main" F12
wait_exit "$app"

# --- the table ------------------------------------------------------------------------

echo
echo "| Command | Median (ms) | Min | Max |"
echo "|---|---:|---:|---:|"
for name in "${ORDER[@]}"; do
  # shellcheck disable=SC2086
  printf '%s\n' ${FIGURES[$name]} | sort -g | awk -v name="$name" '
    { v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "| %s | %.1f | %.1f | %.1f |\n", name, m, v[1], v[NR] }'
done
echo
echo "$runs runs each, $records records, $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
