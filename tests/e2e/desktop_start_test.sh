#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program as the desktop starts it: the menu entry's command run
# in the home folder puts every file into ~/Vantrel (the SAMPLES library among
# them), never into the home folder itself; --data-folder names another folder;
# --help, --version, a misuse and a missing display answer on the terminal.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

build=$(dirname "$VANTREL")
prefix="$E2E_BASE/prefix"
cmake --install "$build" --prefix "$prefix" >"$LOGS/install.log" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$LOGS/install.log")"
share="$prefix/share"
entry="$share/applications/org.vantrel.Vantrel.desktop"
for f in "$entry" "$share/metainfo/org.vantrel.Vantrel.metainfo.xml" \
  "$share/icons/hicolor/scalable/apps/org.vantrel.Vantrel.svg" "$share/vantrel/SAMPLES.ZOR" \
  "$share/man/man1/vantrel.1.gz" "$share/man/man1/vantrel-tool.1.gz"; do
  [ -s "$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/org.vantrel.Vantrel.png" ] || fail "no ${size}x${size} icon installed"
done
desktop-file-validate "$entry" || fail "the installed menu entry does not validate"
zcat "$share/man/man1/vantrel.1.gz" | grep -q 'data\\-folder' || fail "the man page does not name --data-folder"

# --- on the terminal --------------------------------------------------------
installed="$prefix/bin/vantrel"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --help) || fail "--help failed"
assert_match '^usage: vantrel' "$out" "--help"
assert_eq "Vantrel 5.2 (10-25-1995)" "$(env -u DISPLAY "$installed" --version | head -n 1)" "--version"
assert_match "GNU GPL version 3 or later" "$(env -u DISPLAY "$installed" --version)" "--version's licence"
# A misuse is told before the display is looked for.
for bad in --bogus "A.ZOR B.ZOR" "--data-folder"; do
  # shellcheck disable=SC2086  # the words are the arguments
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$installed" $bad 2>&1 >/dev/null)
  rc=$?
  assert_eq 2 "$rc" "exit code of 'vantrel $bad' without a display"
  assert_match "^vantrel: .*\(try: vantrel --help\)$" "$err" "what 'vantrel $bad' says"
done
assert_match "unknown argument '--bogus'" "$(env -u DISPLAY "$installed" --bogus 2>&1)" "--bogus"
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$installed" 2>&1 >/dev/null)
rc=$?
assert_eq 1 "$rc" "exit code without a display"
assert_eq 1 "$(wc -l <<<"$err")" "lines said without a display"
assert_match "no display found.*ssh -X.*xvfb-run" "$err" "the no-display line"

# --- started from the menu --------------------------------------------------
home="$E2E_BASE/home"
mkdir "$home"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
assert_eq "vantrel %f" "$exec_line" "the entry's command"
# As the menu runs it: no file, so no %f.
start_from_home() {  # ARGS...
  E2E_RUNS=$((E2E_RUNS + 1))
  (cd "$home" && HOME="$home" PATH="$prefix/bin:$PATH" exec ${exec_line% %f} "$@") >"$LOGS/vantrel-$E2E_RUNS.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}
E2E_RUNS=${E2E_RUNS:-0}
start_from_home
app=$PID
wait_main_window "$app"
# The window carries the program's icon.
xprop -id "$MAIN_WID" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' || fail "the main window has no icon"
screenshot "$MAIN_WID" "$LOGS/from-menu.png"
# File > OPEN finds the SAMPLES library where the first record's note promises
# it: in the folder the dialog starts in.
main=$MAIN_WID
keys "$main" alt+f o
wait_window "$app" '^OPEN Library File$' "$main"
dialog=$WID
type_text "$dialog" SAMPLES.ZOR
wait_typed "$dialog" SAMPLES.ZOR
keys "$dialog" End Return
wait_window_gone "$dialog"
wait_title "$main" 'SAMPLES\.ZOR$'
screenshot "$main" "$LOGS/samples-open.png"
keys "$main" F12
wait_exit "$app"

for f in RECORDS.ZOR SAMPLES.ZOR ZOR.CFG media.lst category.lst; do
  [ -s "$home/Vantrel/$f" ] || fail "no $f in ~/Vantrel"
done
# Dot folders a toolkit may keep for itself are the user's desktop's business;
# nothing else may appear at home.
assert_eq "Vantrel" "$(cd "$home" && ls)" "what the start left in the home folder"
library_info "$home/Vantrel/SAMPLES.ZOR"
[ "$(info_value records)" -ge 60 ] || fail "SAMPLES.ZOR holds $(info_value records) records"
assert_same_bytes "$share/vantrel/SAMPLES.ZOR" "$home/Vantrel/SAMPLES.ZOR"

# --- another data folder ----------------------------------------------------
other="$E2E_BASE/collection"
start_from_home --data-folder "$other"
app=$PID
wait_main_window "$app"
keys "$MAIN_WID" F12
wait_exit "$app"
[ -s "$other/RECORDS.ZOR" ] && [ -s "$other/SAMPLES.ZOR" ] || fail "--data-folder did not make its folder the program's"
assert_eq "Vantrel" "$(cd "$home" && ls)" "the home folder after --data-folder"
