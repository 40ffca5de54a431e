#!/usr/bin/env bash
# Sets up the machine, builds Velmora with warnings as errors, and runs every test suite:
# all suites once, the window-free suites again under AddressSanitizer and UBSan, the fuzzers,
# and the Windows build's suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# wine needs a home folder even with a prefix of its own; CI may start without one.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
scripts/setup.sh

# The configurations are CMakePresets.json's: release, sanitize, fuzz and windows here. They
# build and test in three pipelines side by side, each with its own log: their suites wait on
# displays, wine and processes for much of their time, which the others' builds fill.
jobs=$(nproc)

# The release build, all its suites: the window-free ones, the windows on displays of their
# own, the install and package checks, and wine's cmd.exe as a second opinion.
release() {
    cmake --preset release
    cmake --build --preset release -j "$jobs"
    ctest --preset release -j "$jobs"
}

# The window-free suites again under AddressSanitizer and UBSan; then the parser and expander,
# and scripts that nest CALL, FOR and blocks, under libFuzzer for a bounded number of inputs:
# no crash, hang or sanitizer report.
sanitized() {
    cmake --preset sanitize
    cmake --build --preset sanitize -j "$jobs"
    ctest --preset sanitize -j "$jobs"
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    # Both at once: each is one process on one processor.
    fuzz parser_fuzz "${VELMORA_FUZZ_RUNS:-400000}" & # about half a minute
    local parser=$!
    fuzz nesting_fuzz "${VELMORA_NESTING_FUZZ_RUNS:-5000}" -max_len=200 -len_control=0
    wait "$parser"
}

# fuzz TARGET RUNS [OPTIONS...]: a fixed seed and count make the run the same on every machine.
fuzz() {
    local target=$1 runs=$2
    shift 2
    local corpus
    corpus="$(mktemp -d)"
    cp tests/fuzz/corpus/* "$corpus/"
    if ! "build-fuzz/bin/$target" -seed=1 -runs="$runs" -timeout=10 -close_fd_mask=2 "$@" \
            -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" > "$corpus/log" 2>&1; then
        tail -n 60 "$corpus/log"
        echo "the fuzzer found a fault in $target; the input that shows it:"
        for found in "$corpus"/crash-* "$corpus"/timeout-* "$corpus"/oom-*; do
            [ -e "$found" ] && head -c 2000 "$found" | od -c | head -n 40
        done
        exit 1
    fi
    tail -n 5 "$corpus/log"
    rm -rf "$corpus"
}

# The program for Windows, window included, cross-built with MinGW-w64; its suites run under
# wine, with wine's cmd.exe running the scripts.
windows() {
    cmake --preset windows
    cmake --build --preset windows -j "$jobs"
    ctest --preset windows -j "$jobs"
}

logs="$(mktemp -d)"
pipelines=(release sanitized windows) pids=()
for pipeline in "${pipelines[@]}"; do
    (set -e; "$pipeline") > "$logs/$pipeline" 2>&1 &
    pids+=($!)
done
# Should the script be stopped, the pipelines end with it.
trap 'kill "${pids[@]}" 2> /dev/null || true' EXIT
failed=()
for i in "${!pipelines[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${pipelines[$i]}: passed, after ${SECONDS} s"
    else
        echo "${pipelines[$i]}: FAILED, after ${SECONDS} s"
        failed+=("${pipelines[$i]}")
    fi
done
trap - EXIT
for pipeline in "${pipelines[@]}"; do
    echo "---- $pipeline"
    cat "$logs/$pipeline"
done
rm -rf "$logs"
[ ${#failed[@]} -eq 0 ] || { echo "FAILED: ${failed[*]}"; exit 1; }
