#!/usr/bin/env bash
# Sets up the machine, builds Velmora with warnings as errors (with g++, and every target again
# with clang++), and runs every test suite: all suites once, the window-free suites again under
# AddressSanitizer and UBSan, the fuzzers, and the Windows build's suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# wine needs a home folder even with a prefix of its own; CI may start without one.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
# Each phase's end, with the time since the start, so that a slow run shows where it went.
stamp() {
    printf -- '---- %s at %dm%02ds\n' "$1" $((SECONDS / 60)) $((SECONDS % 60))
}
scripts/setup.sh
stamp "set-up done"

# The code is as the clang-format of Debian 12 (14) formats it, with the tree's .clang-format: a
# file it would change fails the run before anything is built. (The layer check's planted trees
# hold the spellings they test.)
git ls-files '*.cc' '*.h' | grep -v '^tests/layering/' | xargs clang-format --dry-run --Werror
stamp "format checked"

# The configurations are CMakePresets.json's: release, sanitize, fuzz and windows here.
jobs=$(nproc)
# Most suites wait on displays, wine or the processes they start, and each has an X server of
# its own, so they run side by side; as many at once as there are processors in each phase
# (twice as many in both phases together made window suites miss their deadlines on 8).
suites=$jobs

# The program for Windows, window included, cross-built with MinGW-w64; its suites run under
# wine, with wine's cmd.exe running the scripts, beside the Linux phase. The build runs at a
# lower priority, so that it takes what processor time the Linux builds leave; the suites, the
# longest phase of all, at the same priority as the Linux ones. Their output follows at the end.
windows_log="$(mktemp)"
(
    cmake --preset windows
    nice -n 5 cmake --build --preset windows -j "$jobs"
    stamp "Windows build done"
    ctest --preset windows -j "$suites"
    stamp "Windows suites done"
) > "$windows_log" 2>&1 &
windows=$!
fuzzers="" clang=""
# Should a Linux phase fail, the ones beside it end with the script.
trap 'kill "$windows" $fuzzers $clang 2> /dev/null || true' EXIT

# The parser and expander, then scripts that nest CALL, FOR and blocks, under libFuzzer for a
# bounded number of inputs: no crash, hang or sanitizer report.
# fuzz TARGET RUNS [OPTIONS...]: a fixed seed and count make the run the same on every machine.
fuzz() {
    local target=$1 runs=$2
    shift 2
    local corpus
    corpus="$(mktemp -d)"
    cp tests/fuzz/corpus/* "$corpus/"
    if ! nice -n 5 "build-fuzz/bin/$target" -seed=1 -runs="$runs" -timeout=10 -close_fd_mask=2 "$@" \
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
# Built and run beside the suites, at the Windows build's priority, once the release build
# is done: the suites wait on windows and processes much of the time, and the fuzzers take
# what that leaves. Both fuzzers at once, each a process on a processor of its own.
fuzz_log="$(mktemp)"
start_fuzzers() {
    (
        cmake --preset fuzz
        nice -n 5 cmake --build --preset fuzz -j "$jobs"
        fuzz parser_fuzz "${VELMORA_FUZZ_RUNS:-400000}" & # about half a minute
        parser=$!
        fuzz nesting_fuzz "${VELMORA_NESTING_FUZZ_RUNS:-5000}" -max_len=200 -len_control=0
        wait "$parser"
        stamp "fuzzers done"
    ) > "$fuzz_log" 2>&1 &
    fuzzers=$!
}

# Every target again with clang++, its warnings as errors too, beside the suites at the
# fuzzers' priority: what one compiler lets pass the other may not.
clang_log="$(mktemp)"
start_clang() {
    (
        cmake --preset clang
        nice -n 5 cmake --build --preset clang -j "$jobs"
        stamp "clang build done"
    ) > "$clang_log" 2>&1 &
    clang=$!
}

cmake --preset release
cmake --build --preset release -j "$jobs"
stamp "release build done"
start_fuzzers
start_clang
ctest --preset release -j "$suites"
stamp "release suites done"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
stamp "sanitizer suites done"

fuzz_status=0
wait "$fuzzers" || fuzz_status=$?
clang_status=0
wait "$clang" || clang_status=$?
windows_status=0
wait "$windows" || windows_status=$?
trap - EXIT
echo "---- the fuzzers"
cat "$fuzz_log"
echo "---- the clang++ build"
tail -n 30 "$clang_log"
echo "---- the Windows build and its suites under wine"
cat "$windows_log"
rm -f "$fuzz_log" "$windows_log" "$clang_log"
[ "$clang_status" = 0 ] || exit "$clang_status"
[ "$fuzz_status" = 0 ] || exit "$fuzz_status"
exit "$windows_status"
