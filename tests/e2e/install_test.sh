#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An installed copy (cmake --install into a prefix of its own) finds its owner's
# manual where the installation put it, wherever the prefix is, and tells the
# user when the manual is missing there.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The program lies at the top of its build tree.
build=$(dirname "$VANTREL")
prefix="$E2E_BASE/prefix"
cmake --install "$build" --prefix "$prefix" >"$LOGS/install.log" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$LOGS/install.log")"
[ -x "$prefix/bin/vantrel" ] || fail "vantrel was not installed in $prefix/bin"
[ -x "$prefix/bin/vantrel-tool" ] || fail "vantrel-tool was not installed in $prefix/bin"
manual="$prefix/share/doc/vantrel/manual.md"
assert_same_bytes "$SRC/docs/manual.md" "$manual"
[ ! -e "$prefix/bin/manual.md" ] || fail "the manual was installed beside the program"
VANTREL="$prefix/bin/vantrel"

# Help > Owner's Manual (F1) opens the installed manual.
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
keys "$main" F1
wait_window "$app" "^Vantrel - Owner's Manual$" "$main"
screenshot "$WID" "$LOGS/manual.png"
keys "$main" F12
wait_exit "$app"

# Without it, F1 tells the user instead.
rm "$manual"
start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID
keys "$main" F1
answer_box "$app" '^Vantrel$' "" "$main"
[ -z "$(visible_windows "$app" "Owner's Manual")" ] || fail "a manual window opened with no manual installed"
keys "$main" F12
wait_exit "$app"
