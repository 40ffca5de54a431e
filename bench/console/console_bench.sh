#!/usr/bin/env bash
# The console window's cost: a Create run of N tests (300,000 lines of output at 100,000)
# through velmora-console on a display, against the same run with its output sent to
# /dev/null, at each size given (default 20,000 and 100,000). Each size runs ROUNDS pairs
# (default 7), interleaved; the ratio quoted is the median of the pairs' ratios, which holds
# when the machine's speed drifts between pairs, with the lowest and highest beside it.
# usage: console_bench.sh [N...] [-- BIN_DIR]   (ROUNDS from VELMORA_BENCH_ROUNDS)
set -euo pipefail
sizes=() bin=build/bin
while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then bin=$2; shift 2; else sizes+=("$1"); shift; fi
done
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 100000)
bin=$(cd "$bin" && pwd)
rounds=${VELMORA_BENCH_ROUNDS:-7}
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$(dirname "$0")/../../tests/support/on_display.sh" 1024x768 \
        bash "$0" "${sizes[@]}" -- "$bin"
fi
# In memory where the machine has it: the disk's write-back of the run's folders would
# otherwise weigh more than the console does, and vary from run to run.
work=$(mktemp -d -p "$( [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
cd "$work"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    find . -maxdepth 1 -name 'Test*' -exec rm -rf {} +
    echo "$end - $start" | bc
}
for n in "${sizes[@]}"; do
    find . -mindepth 1 -delete
    for i in $(seq 1 "$n"); do
        echo "in $i" > "test.in$i"
        echo "out $i" > "test.ou$i"
    done
    printf '@echo off\r\nmd Test%%1\r\ncopy %%2 Test%%1\\%%3\r\ncopy %%4 Test%%1\\%%5\r\necho --- Done Test%%1 ---\r\n' > creach.bat
    printf '@echo off\r\ncls\r\nfor %%%%i in (%s) do call creach %%%%i test.in%%%%i test.in test.ou%%%%i test.out\r\n' \
        "$(seq -s, 1 "$n")" > cr.bat
    ratios=() plains=() consoles=()
    for _ in $(seq 1 "$rounds"); do
        plain=$(seconds bash -c "\"$bin/velmora-cmd\" /C cr.bat > /dev/null")
        # The run's process ends with the exit code; the window keeps its last lines in view
        # a moment longer in a process of its own, which the run does not wait for.
        console=$(seconds "$bin/velmora-console" /C cr.bat 2> /dev/null)
        plains+=("$plain") consoles+=("$console")
        ratios+=("$(echo "$console / $plain" | bc -l)")
    done
    median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
    range=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n '1p;$p' | xargs printf '%.3f..%.3f')
    printf '%d tests: output to /dev/null %.2f s, in the console window %.2f s (medians of %d): ratio %.3f (%s)\n' \
        "$n" "$(median "${plains[@]}")" "$(median "${consoles[@]}")" "$rounds" \
        "$(median "${ratios[@]}")" "$range"
done

# The interpreter's own end into a pipe, as each del of a run and each run into the console
# ends, against its end into /dev/null: 100 starts of "/C rem" each, interleaved. Goal: at most
# 1.5x (the flusher, which writes a pipe's output every 10 ms, is woken at the end).
pipe=0 null=0
for _ in $(seq 1 "$rounds"); do
    null=$(echo "$null + $(seconds bash -c "for i in \$(seq 100); do \"$bin/velmora-cmd\" /C rem > /dev/null; done")" | bc -l)
    pipe=$(echo "$pipe + $(seconds bash -c "for i in \$(seq 100); do \"$bin/velmora-cmd\" /C rem | cat; done")" | bc -l)
done
printf '/C rem: into /dev/null %.1f ms, into a pipe %.1f ms each: ratio %.2f\n' \
    "$(echo "$null * 10 / $rounds" | bc -l)" "$(echo "$pipe * 10 / $rounds" | bc -l)" \
    "$(echo "$pipe / $null" | bc -l)"
