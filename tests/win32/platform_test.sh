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
# The long sequences' test files, made here: a Windows program under wine writes a new name by
# reading the whole folder first, which makes thousands of them slow.
if [[ "$*" == *ASequencePastTheLineLimit* ]]; then
    mkdir "$links/long" "$links/long/in" "$links/long/out"
    last=${VELMORA_LONG_RUN:-2000}
    for i in $(seq 1 "$last") $(seq -f "%0${#last}g" 1 "$last"); do
        printf 'in %s\n' "$i" > "$links/long/in/test.in$i"
        printf 'out %s\n' "$i" > "$links/long/out/test.ou$i"
    done
    VELMORA_LONG_FILES=$(winepath -w "$links/long")
    export VELMORA_LONG_FILES
fi
wine "$@"
