#!/usr/bin/env bash
# The Windows platform suite under wine, with the planted links it cannot make itself: a
# Windows program under wine 8 can make no Unix link. platform_test.sh EXE [ARGS...]
set -euo pipefail
links=$(mktemp -d)
trap 'rm -rf "$links"' EXIT
printf "the user's file" > "$links/victim"
ln -s victim "$links/cr.bat"
ln -s nowhere "$links/creach.bat"
# Unix links at the copies' places of a working folder, relative and absolute, with the tests'
# sources there and missing, and one that leads nowhere.
mkdir -p "$links/work/Test01" "$links/work/Test02" "$links/work/Test03" "$links/work/Test04"
for i in 01 02 04; do
    printf 'in %s' "$i" > "$links/work/test.in$i"
    printf 'out %s' "$i" > "$links/work/test.ou$i"
done
printf 'out 03' > "$links/work/test.ou03"
for i in 1 2 3; do printf "the user's file %s" "$i" > "$links/kept$i"; done
ln -s ../../kept1 "$links/work/Test01/test.in"
ln -s "$links/kept2" "$links/work/Test02/test.in"
ln -s ../../kept3 "$links/work/Test03/test.in"
ln -s ../../nowhere "$links/work/Test04/test.out"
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
