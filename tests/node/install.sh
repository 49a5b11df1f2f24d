#!/usr/bin/env bash
# Installs mdb-reader, at the version package-lock.json pins, with the reader
# script into DEST (a folder of the build, never the source tree); once, and
# again only when the lock changes. Tests run in parallel call it: a lock on
# DEST makes the others wait for the first.
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: install.sh DEST}
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are not installed (scripts/install-deps.sh installs them)" >&2; exit 3; }
mkdir -p "$dest"
exec 9>"$dest/.install.lock"
flock 9
cp "$src/read_mdb.mjs" "$dest/"
if cmp -s "$src/package-lock.json" "$dest/.installed-lock" && [ -f "$dest/node_modules/mdb-reader/package.json" ]; then
  exit 0
fi
cp "$src/package.json" "$src/package-lock.json" "$dest/"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error >&2)
cp "$src/package-lock.json" "$dest/.installed-lock"
