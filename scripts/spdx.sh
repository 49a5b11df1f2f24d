#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line every source file of the tree begins with (after a #! line):
#   scripts/spdx.sh --check   lists the files without it and fails when there are any
#   scripts/spdx.sh --add     puts it at the top of those files
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
if [ "$mode" != --check ] && [ "$mode" != --add ]; then
  echo "usage: $0 --check|--add" >&2
  exit 2
fi

id='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r -d '' f; do
  head -n 3 "$f" | grep -qF "$id" && continue
  if [ "$mode" = --check ]; then
    echo "no licence line: $f"
    missing=$((missing + 1))
    continue
  fi
  case "$f" in
    *.cpp | *.h | *.mjs) line="// $id" ;;
    *) line="# $id" ;;
  esac
  tmp=$(mktemp)
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$line"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$line"; cat "$f"; } >"$tmp"
  fi
  cat "$tmp" >"$f"  # keeps the file's mode
  rm -f "$tmp"
done < <(
  # The tree's own folders (not build folders, not installed node packages).
  find src tests bench samples scripts cmake data docs \
    \( -name node_modules -o -path tests/include_rules/src \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.cmake' -o -name '*.mjs' -o -name '*.py' \
    -o -name CMakeLists.txt \) -print0
  printf '%s\0' CMakeLists.txt Makefile .ci/run
)

if [ "$mode" = --check ] && [ "$missing" -gt 0 ]; then
  echo "$missing files without the licence line (scripts/spdx.sh --add puts it in)" >&2
  exit 1
fi
