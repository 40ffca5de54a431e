#!/usr/bin/env bash
# The console window's cost: a Create run of N tests (default 100,000: 300,000 lines of output)
# through velmora-console on a display, against the same run with its output sent to
# /dev/null. Best of three, interleaved. usage: console_bench.sh [N] [BIN_DIR]
set -euo pipefail
n=${1:-100000}
bin=$(cd "${2:-build/bin}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$n" "$bin"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for i in $(seq 1 "$n"); do
    echo "in $i" > "test.in$i"
    echo "out $i" > "test.ou$i"
done
printf '@echo off\r\nmd Test%%1\r\ncopy %%2 Test%%1\\%%3\r\ncopy %%4 Test%%1\\%%5\r\necho --- Done Test%%1 ---\r\n' > creach.bat
printf '@echo off\r\ncls\r\nfor %%%%i in (%s) do call creach %%%%i test.in%%%%i test.in test.ou%%%%i test.out\r\n' \
    "$(seq -s, 1 "$n")" > cr.bat

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    find . -maxdepth 1 -name 'Test*' -exec rm -rf {} +
    echo "$end - $start" | bc
}
best_plain=999999 best_console=999999
for _ in 1 2 3; do
    plain=$(seconds bash -c "\"$bin/velmora-cmd\" /C cr.bat > /dev/null")
    console=$(seconds "$bin/velmora-console" /C cr.bat)
    best_plain=$(echo "if ($plain < $best_plain) $plain else $best_plain" | bc)
    best_console=$(echo "if ($console < $best_console) $console else $best_console" | bc)
done
# The run's process ends with the exit code; the window keeps its last lines in view a moment
# longer in a process of its own, which the run does not wait for.
printf '%d tests: output to /dev/null %.2f s, in the console window %.2f s: ratio %.3f\n' \
    "$n" "$best_plain" "$best_console" "$(echo "$best_console / $best_plain" | bc -l)"
