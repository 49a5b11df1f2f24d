#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as make package builds it, checked as a distribution
# would: lintian finds no error or warning, its menu entry and AppStream
# description validate as installed, and it carries the copyright, the
# changelog and the library file type.
#   package_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: package_test: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

# In a folder of its own, so that a make package running meanwhile is not disturbed.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 5 "$work/cpack.log")"
deb=$(ls "$work"/vantrel_*.deb 2>/dev/null)
[ -n "$deb" ] || fail "no package made: $(tail -n 5 "$work/cpack.log")"

lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || {
  cat "$work/lintian.txt" >&2
  fail "lintian finds fault with $(basename "$deb")"
}

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for f in usr/share/doc/vantrel/copyright usr/share/doc/vantrel/changelog.gz \
  usr/share/mime/packages/org.vantrel.Vantrel.xml usr/share/applications/org.vantrel.Vantrel.desktop \
  usr/share/metainfo/org.vantrel.Vantrel.metainfo.xml; do
  [ -s "$root/$f" ] || fail "the package has no $f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/vantrel/copyright" || fail "the copyright is not in the machine-readable form"
desktop-file-validate "$root/usr/share/applications/org.vantrel.Vantrel.desktop" ||
  fail "the packaged menu entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.vantrel.Vantrel.metainfo.xml" ||
  fail "the packaged AppStream description does not validate"
dpkg-deb -f "$deb" Maintainer | grep -qv 'invalid\|example' || fail "the maintainer address is a placeholder"
echo "PASS: package_test ($(basename "$deb"))"
