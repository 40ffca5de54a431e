#!/usr/bin/env bash
# Sets up the machine, builds Velmora with warnings as errors, and runs every test suite:
# all suites once, the window-free suites again under AddressSanitizer and UBSan, and the
# Windows build's suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# wine needs a home folder even with a prefix of its own; CI may start without one.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_WINDOW=OFF
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs" -L windowfree)

# The parser and expander, then scripts that nest CALL, FOR and blocks, under libFuzzer for a
# bounded number of inputs: no crash, hang or sanitizer report.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_WINDOW=OFF \
    -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target parser_fuzz nesting_fuzz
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
fuzz parser_fuzz "${VELMORA_FUZZ_RUNS:-400000}"                 # about half a minute
fuzz nesting_fuzz "${VELMORA_NESTING_FUZZ_RUNS:-5000}" -max_len=200 -len_control=0

# The program for Windows, window included, cross-built with MinGW-w64; its suites run under
# wine, with wine's cmd.exe running the scripts.
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON -DVELMORA_WINDOW=ON
cmake --build build-windows -j "$jobs"
(cd build-windows && ctest --output-on-failure -j "$jobs")
