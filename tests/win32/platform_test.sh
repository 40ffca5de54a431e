#!/usr/bin/env bash
# The Windows platform suite under wine, with the planted links it cannot make itself: a
# Windows program under wine 8 can make no Unix link. platform_test.sh EXE [ARGS...]
set -euo pipefail
links=$(mktemp -d)
trap 'rm -rf "$links"' EXIT
printf "the user's file" > "$links/victim"
ln -s victim "$links/cr.bat"
ln -s nowhere "$links/creach.bat"
VELMORA_LINK_DIR=$(winepath -w "$links")
export VELMORA_LINK_DIR
wine "$@"
