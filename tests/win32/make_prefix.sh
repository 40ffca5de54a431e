#!/usr/bin/env bash
# Makes the wine prefix that every suite's prefix is a copy of, and the suites' shared prefix:
# make_prefix.sh TEMPLATE SHARED. The template is finished once wineserver has ended, which is
# when it writes the registry; a copy taken before then could miss part of it.
set -euo pipefail
export WINEPREFIX=$1
wineboot --init > /dev/null 2>&1
wineserver -w
rm -rf "$2"
cp -a "$1" "$2"
