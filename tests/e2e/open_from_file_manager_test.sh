#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A library opened from the file manager: the installed file type names
# Vantrel's menu entry as the application for .ZOR files, `gio open` (what a
# file manager does on a double-click) starts the program through the entry's
# Exec line, and the program opens that library as File > OPEN does, in its
# usual data folder. Names OPEN would refuse get OPEN's own message.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

for tool in update-mime-database update-desktop-database xdg-mime gio openbox; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

build=$(dirname "$VANTREL")
prefix="$E2E_BASE/prefix"
cmake --install "$build" --prefix "$prefix" >"$LOGS/install.log" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$LOGS/install.log")"
share="$prefix/share"
[ -s "$share/mime/packages/org.vantrel.Vantrel.xml" ] || fail "the file type was not installed"
# What the package system's triggers do after an installation.
update-mime-database "$share/mime" >"$LOGS/mime.log" 2>&1 || fail "update-mime-database: $(cat "$LOGS/mime.log")"
update-desktop-database "$share/applications" >"$LOGS/desktop.log" 2>&1 ||
  fail "update-desktop-database: $(cat "$LOGS/desktop.log")"

# A desktop session of a user whose only applications are the system's and
# this installation's.
home="$E2E_BASE/home"
mkdir -p "$home/Documents"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_DIRS="$share:/usr/share" PATH="$prefix/bin:$PATH"
unset XDG_CURRENT_DESKTOP

films="$home/Documents/My Films.ZOR"
cp "$share/vantrel/SAMPLES.ZOR" "$films"
cp "$share/vantrel/SAMPLES.ZOR" "$home/Documents/lower.zor"
printf 'not a library\n' >"$home/Documents/notes.txt"
dump_library "$films"
first_title=$(field 1 Title)
[ -n "$first_title" ] || fail "the sample library's record 1 has no title"

# --- the desktop's view of the file -----------------------------------------
type_of() {  # FILE
  gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'
}
assert_eq application/x-vantrel-library "$(type_of "$films")" "the type of a .ZOR file"
assert_eq application/x-vantrel-library "$(type_of "$home/Documents/lower.zor")" "the type of a .zor file"
# Shown with the program's icon, first before the generic ones.
icons=$(gio info -a standard::icon "$films" 2>/dev/null | sed -n 's/^ *standard::icon: //p')
assert_match '^org\.vantrel\.Vantrel,' "$icons" "the icon of a library"
assert_eq org.vantrel.Vantrel.desktop "$(xdg-mime query default application/x-vantrel-library)" \
  "xdg-mime's application for libraries"
gio mime application/x-vantrel-library >"$LOGS/gio-mime.txt" 2>&1
grep -q 'org.vantrel.Vantrel.desktop' "$LOGS/gio-mime.txt" || fail "gio knows no application: $(cat "$LOGS/gio-mime.txt")"
entry="$share/applications/org.vantrel.Vantrel.desktop"
assert_eq 'vantrel %f' "$(sed -n 's/^Exec=//p' "$entry")" "the entry's command"

# A window of any process titled REGEX: sets WID and PID (the program started
# by gio is not a child of this script).
wait_any_window() {  # REGEX
  local deadline=$(($(date +%s) + E2E_TIMEOUT)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      WID=$id
      PID=$(xdotool getwindowpid "$id")
      E2E_PIDS+=("$PID")
      return 0
    fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "no window /$1/ within $E2E_TIMEOUT s"
    sleep 0.1
  done
}

wait_gone() {  # PID
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "vantrel (pid $1) did not end within $E2E_TIMEOUT s"
    sleep 0.1
  done
}

exec_line=$(sed -n 's/^Exec=//p' "$entry")
start_from_entry() {  # FILE
  E2E_RUNS=$((E2E_RUNS + 1))
  (cd "$home" && exec ${exec_line% %f} "$1") >"$LOGS/vantrel-$E2E_RUNS.log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}
# A message box of PID shown before any key reached the program: with no
# window active it stands over none, so it is told by its dialog type (the
# start-up window has gone by then, and no busy window is up). Sets WID.
dialog_shown() {  # PID
  local id
  for id in $(visible_windows "$1" '^Vantrel$'); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && WID=$id && return 0
  done
  return 1
}

one_round() {  # TAG
  local tag=$1 main app name box
  # --- a double-click in the file manager -----------------------------------
  (cd "$home" && gio open "$films") >"$LOGS/vantrel-gio-$tag.log" 2>&1 ||
    fail "gio open: $(cat "$LOGS/vantrel-gio-$tag.log")"
  wait_any_window "^ZOR 5\.2    $home/Documents/My Films\.ZOR\$"
  main=$WID
  app=$PID
  # Record 1 of that library is shown: its title is in the title box (Return
  # moves from media type through catalog number and category to it).
  keys "$main" ctrl+e Return Return Return End
  wait_typed "$main" "$first_title"
  screenshot "$main" "$LOGS/opened-by-gio-$tag.png"
  library_info "$films"
  assert_eq true "$(info_value "edit lock")" "the opened library's lock ($tag)"
  library_info "$home/Vantrel/RECORDS.ZOR"
  assert_eq false "$(info_value "edit lock")" "the default library's lock after the open ($tag)"
  keys "$main" F12
  wait_gone "$app"
  library_info "$films"
  assert_eq false "$(info_value "edit lock")" "the lock after the end ($tag)"
  # The data folder is the one a start from the menu uses, and the library is
  # among the recent ones there.
  for f in RECORDS.ZOR ZOR.CFG media.lst category.lst; do
    [ -s "$home/Vantrel/$f" ] || fail "no $f in ~/Vantrel ($tag)"
  done
  [ ! -e "$home/Documents/ZOR.CFG" ] || fail "the program made the library's folder its own ($tag)"
  assert_eq "recent $films" "$(grep '^recent ' "$home/Vantrel/vantrel-desktop.cfg")" "the recent libraries ($tag)"

  # --- names OPEN refuses, through the Exec line ------------------------------
  # The box's text is OPEN's own (the window test reads it); here it is seen
  # and answered, and the default library stays open: the title stays "Vantrel".
  for name in Gone.ZOR notes.txt; do
    start_from_entry "$home/Documents/$name"
    app=$PID
    wait_for "OPEN's message about $name ($tag)" dialog_shown "$app"
    box=$WID
    screenshot "$box" "$LOGS/refused-$name-$tag.png"
    keys "$box" Return
    wait_window_gone "$box"
    wait_main_window "$app"
    keys "$MAIN_WID" F12
    wait_exit "$app"
    [ ! -e "$home/Documents/Gone.ZOR" ] || fail "OPEN's check left a file behind ($tag)"
  done
  assert_eq "not a library" "$(cat "$home/Documents/notes.txt")" "the refused file ($tag)"
}

# Without a window manager and under openbox, whose focus handling differs.
one_round no-wm
openbox >"$LOGS/openbox.log" 2>&1 &
wm=$!
E2E_PIDS+=("$wm")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "openbox running" wm_running
one_round openbox
kill "$wm"
wait "$wm" 2>/dev/null
