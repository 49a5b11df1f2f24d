#!/usr/bin/env bash
# LIST ALL of 32,000 records in the real program, timed from the command to
# the list window's title, without the time the list-limit message waits for
# its answer. Not a test: it prints the figures.
#   tests/e2e/run-under-xvfb.sh bench/list_all_timing.sh BUILD/vantrel BUILD/vantrel-tool .
# RUNS=N repeats the command (default 5) and prints each figure and the median.
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init "$@"
runs=${RUNS:-5}

# A library of 32,000 records, the list limit.
python3 - RECORDS.ZOR <<'PY'
import struct, sys
n = 32000
out = bytearray()
for i in range(1, n + 1):
    rec = bytearray(b' ' * 1357)
    struct.pack_into('<i', rec, 0, n if i == 1 else 0)
    rec[4:54] = ('Title %05d' % i).ljust(50).encode()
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
PY

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

now_ms() { date +%s%3N; }
# Polls without pausing: the figure is a fraction of a second.
fast_wait_window() {  # PID REGEX [KNOWN_WID...]
  until new_window_shown "$@"; do
    kill -0 "$1" 2>/dev/null || fail "vantrel ended while /$2/ was awaited"
    sleep 0.01
  done
}
fast_wait_title() {  # WID REGEX
  until [[ $(xdotool getwindowname "$1" 2>/dev/null) =~ $2 ]]; do sleep 0.01; done
}

figures=()
list=
for run in $(seq "$runs"); do
  box=
  focus "$main"
  t0=$(now_ms)
  xdotool key alt+r a  # to the window given the keyboard above (a key sent with --window is now and then dropped)
  # The list-limit message, not the busy window titled like it: the busy
  # window is looked at once and then passed over, so that each poll stays
  # quick.
  passed=("$main")
  until [ -n "$box" ]; do
    fast_wait_window "$app" '^Vantrel$' "${passed[@]}"
    if is_message_box "$WID"; then box=$WID; else passed+=("$WID"); fi
  done
  t1=$(now_ms)
  keys "$box" Return  # the box given the keyboard first: outside the figure
  t2=$(now_ms)
  if [ -z "$list" ]; then
    fast_wait_window "$app" 'Records Listed$' "$main" "$box"
    list=$WID
  fi
  fast_wait_title "$list" '^ 32000  of  32000  Records Listed$'
  t3=$(now_ms)
  figures+=($(((t1 - t0) + (t3 - t2))))
  echo "run $run: $((t1 - t0)) ms to the list-limit message, $((t3 - t2)) ms from its answer to the title: $(((t1 - t0) + (t3 - t2))) ms"
  # Back to the main window for the next run (Options > Exit).
  keys "$list" alt+o x
  wait_window_gone "$list"
  wait_main_window "$app"
  main=$MAIN_WID
done
sorted=$(printf '%s\n' "${figures[@]}" | sort -n)
echo "LIST ALL of 32,000 records: median $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted") ms over $runs runs"

keys "$main" F12
wait_exit "$app"
