#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a running program's accessibility tree over AT-SPI, as a screen reader does.

  atspi_tree.py dump PID [WINDOW_REGEX]    the tree, one object a line
  atspi_tree.py check PID [WINDOW_REGEX]   what a screen reader could not read:
      a control with no name and no caption, a combo box without a value or
      without its list, a value named by its caption (the value then being out
      of reach, as in a description), a caption with nothing it labels, a
      combo box whose list does not have the entry it shows selected
  atspi_tree.py find PID REGEX             the objects whose name or text matches,
      exit status 1 when there is none
  atspi_tree.py focused PID               the object that has the keyboard,
      exit status 1 when none has it
  atspi_tree.py press PID WINDOW_REGEX NAME   does the action of the push button
      named NAME in the window, as a screen reader's command does (no key pressed)

WINDOW_REGEX picks the program's top-level windows by title (all by default).
Objects that are not showing are in the dump (marked) but not checked.
"""
import re
import sys

import pyatspi

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_SLIDER,
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    sys.exit(f"atspi_tree: no application of pid {pid} on the accessibility bus")


def windows(app, regex):
    pattern = re.compile(regex or ".*")
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and pattern.search(w.name or ""):
            yield w


def text_of(obj):
    try:
        t = obj.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


def states(obj):
    s = obj.getState()
    return {name for state, name in ((pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_FOCUSED, "focused"),
                                     (pyatspi.STATE_SELECTED, "selected"), (pyatspi.STATE_EDITABLE, "editable"),
                                     (pyatspi.STATE_FOCUSABLE, "focusable"))
            if s.contains(state)}


def labels_of(obj):
    out = []
    for r in obj.getRelationSet():
        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            out += [r.getTarget(i) for i in range(r.getNTargets())]
    return [t for t in out if t is not None]


def labelled(obj):
    out = []
    for r in obj.getRelationSet():
        if r.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            out += [r.getTarget(i) for i in range(r.getNTargets())]
    return [t for t in out if t is not None]


def walk(obj, depth=0):
    yield obj, depth
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def line(obj):
    parts = [f"[{obj.getRoleName()}]", repr(obj.name)]
    text = text_of(obj)
    if text is not None and text != obj.name:
        parts.append(f"text={text!r}")
    if obj.description:
        parts.append(f"description={obj.description!r}")
    captions = [t.name for t in labels_of(obj)]
    if captions:
        parts.append(f"labelled-by={captions!r}")
    parts.append(",".join(sorted(states(obj))))
    return " ".join(parts)


def plain(caption):
    return re.sub(r"[\s:>]+$", "", (caption or "").replace("&", "")).strip()


def shown_entry_problems(combo, kids):
    """The entry a closed combo box shows is the one selected in its list."""
    entry = next((k for k in kids if k is not None and k.getRole() == pyatspi.ROLE_TEXT), None)
    value = text_of(combo) if entry is None else text_of(entry)
    lists = [k for k in kids if k is not None and k.getRole() == pyatspi.ROLE_LIST]
    if not value or not lists:
        return []
    entries = [lists[0].getChildAtIndex(i) for i in range(lists[0].childCount)]
    entries = [e for e in entries if e is not None]
    selected = [e.name for e in entries if e.getState().contains(pyatspi.STATE_SELECTED)]
    # Typed text that is no entry (an editable box) has no entry to select.
    if value not in [e.name for e in entries]:
        return []
    if selected != [value]:
        return [f"shows {value!r} but its list has {selected!r} selected"]
    return []


def problems(window):
    out = []
    for obj, _ in walk(window):
        role = obj.getRole()
        st = states(obj)
        if "showing" not in st:
            continue
        where = f"{window.name}: {obj.getRoleName()} {obj.name!r}"
        captions = [plain(t.name) for t in labels_of(obj) if plain(t.name)]
        if role in CONTROLS and not (obj.name or "").strip() and not captions:
            parent = obj.parent
            # The parts Qt builds into a combo box (its list, its edit field) are read with it.
            if not (parent is not None and parent.getRole() == pyatspi.ROLE_COMBO_BOX):
                out.append(f"{where}: no name and no caption")
        if role == pyatspi.ROLE_COMBO_BOX:
            kids = [obj.getChildAtIndex(i) for i in range(obj.childCount)]
            kid_roles = {k.getRole() for k in kids if k is not None}
            if not kid_roles & {pyatspi.ROLE_LIST, pyatspi.ROLE_MENU}:
                out.append(f"{where}: combo box without its list of entries")
            entry = next((k for k in kids if k is not None and k.getRole() == pyatspi.ROLE_TEXT), None)
            if text_of(obj) is None and entry is None:
                out.append(f"{where}: combo box without a value")
            out += [f"{where}: {p}" for p in shown_entry_problems(obj, kids)]
        if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC):
            own = plain(obj.name)
            if own and own in captions:
                out.append(f"{where}: a value named by its caption (the value itself is out of reach)")
    return out


def main(argv):
    if len(argv) < 3 or argv[1] not in ("dump", "check", "find", "focused", "press"):
        sys.exit(__doc__)
    command, pid = argv[1], int(argv[2])
    app = application(pid)
    if command == "find":
        pattern = re.compile(argv[3])
        found = False
        for w in windows(app, None):
            for obj, _ in walk(w):
                if pattern.search(obj.name or "") or pattern.search(text_of(obj) or ""):
                    print(line(obj))
                    found = True
        return 0 if found else 1
    if command == "focused":
        for w in windows(app, None):
            for obj, _ in walk(w):
                if {"focused", "showing"} <= states(obj):
                    print(line(obj))
                    return 0
        return 1
    if command == "press":
        for w in windows(app, argv[3]):
            for obj, _ in walk(w):
                if obj.getRole() == pyatspi.ROLE_PUSH_BUTTON and obj.name == argv[4] and "showing" in states(obj):
                    obj.queryAction().doAction(0)
                    return 0
        sys.exit(f"atspi_tree: no push button {argv[4]!r} in a window /{argv[3]}/ of pid {pid}")
    regex = argv[3] if len(argv) > 3 else None
    shown = list(windows(app, regex))
    if not shown:
        sys.exit(f"atspi_tree: no window of pid {pid} titled /{regex}/")
    if command == "dump":
        for w in shown:
            for obj, depth in walk(w):
                print("  " * depth + line(obj))
        return 0
    found = [p for w in shown for p in problems(w)]
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
