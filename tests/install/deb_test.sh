#!/usr/bin/env bash
# Makes the Debian package from a build and holds it to lintian: no error and no warning
# (what lintian only informs about is printed).
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/velmora_*.deb)
status=0
lintian --fail-on error,warning --display-info "$deb" > "$work/lintian.log" 2>&1 || status=$?
# Without the line on running as root, which a CI machine does.
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || { echo "lintian refuses $(basename "$deb")"; exit 1; }
echo "lintian accepts $(basename "$deb")"
