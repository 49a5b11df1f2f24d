#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up side by side with a bare Qt window of 40 widgets, in one run and
# alternating: the program from its exec to record 1 shown, less the start
# window's fixed timer (the marks of bench/command_timing.sh), and the bare
# window (bench/bare_window/) from its exec to its first paint. Not a test: it
# prints the medians and their ratio.
#   tests/e2e/run-under-xvfb.sh bench/startup_compare.sh BUILD/vantrel BUILD/vantrel-tool .
# RUNS=N starts each N times (default 11); BARE=PATH names the bare window
# (default BUILD/bare_qt_window). Prefix with `taskset -c 0,1` for two CPUs.
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init "$@"
runs=${RUNS:-11}
BARE=$(readlink -f "${BARE:-$(dirname "$VANTREL")/bare_qt_window}")
[ -x "$BARE" ] || fail "bare window not found: $BARE"

MARKS=$LOGS/marks.txt
: >"$MARKS"
export VANTREL_TIMING=$MARKS

# PROGRAM [ARGS]: in the background with a "launch" mark just before the exec.
start_marked() {
  E2E_RUNS=$((${E2E_RUNS:-0} + 1))
  (cd "$WORK" && exec python3 -c '
import os, sys, time
with open(sys.argv[1], "a") as marks:
    marks.write("%d launch\n" % time.monotonic_ns())
os.execv(sys.argv[2], sys.argv[2:])' "$MARKS" "$@") >"$LOGS/run-$E2E_RUNS.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}

wait_marks() {  # REGEX
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until grep -q -E "$1" "$MARKS"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no mark /$1/ (marks: $(tr '\n' ';' <"$MARKS"))"
    sleep 0.01
  done
}

# The ms from launch to END, less the start window's timer when there is one.
figure() {  # END
  awk -v end="$1" '
    $2 == "launch" { t0 = $1 }
    $0 ~ " wait-begin start timer$" { wb = $1 }
    $0 ~ " wait-end start timer$" { we = $1 }
    $0 ~ " " end "$" && !done { t1 = $1; done = 1 }
    END { printf "%.2f\n", (t1 - t0 - (we - wb)) / 1e6 }' "$MARKS"
}

vantrel_once() {
  : >"$MARKS"
  start_marked "$VANTREL"
  local app=$PID
  wait_marks ' record shown$'
  figure "record shown"
  cp "$MARKS" "$LOGS/vantrel-marks-$E2E_RUNS.txt"
  wait_main_window "$app"
  keys "$MAIN_WID" F12
  wait_exit "$app"
}

bare_once() {
  : >"$MARKS"
  start_marked "$BARE"
  wait_exit "$PID"
  figure painted
}

# A first start of each, not counted: it creates the library and the list files
# and brings both programs into the page cache.
vantrel_once >/dev/null
bare_once >/dev/null

: >"$LOGS/vantrel.txt"
: >"$LOGS/bare.txt"
for run in $(seq "$runs"); do
  if [ $((run % 2)) -eq 1 ]; then
    vantrel_once >>"$LOGS/vantrel.txt"
    bare_once >>"$LOGS/bare.txt"
  else
    bare_once >>"$LOGS/bare.txt"
    vantrel_once >>"$LOGS/vantrel.txt"
  fi
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mv=$(median "$LOGS/vantrel.txt")
mb=$(median "$LOGS/bare.txt")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), CPUs usable: $(nproc)"
echo "vantrel, exec to record 1 shown less the start timer (ms): $(tr '\n' ' ' <"$LOGS/vantrel.txt")"
echo "bare 40-widget window, exec to first paint (ms): $(tr '\n' ' ' <"$LOGS/bare.txt")"
echo "medians of $runs: vantrel $mv ms, bare $mb ms, ratio $(awk -v a="$mv" -v b="$mb" 'BEGIN { printf "%.2f", a / b }')"
