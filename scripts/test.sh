#!/usr/bin/env bash
# Sets up the machine, builds Velmora with warnings as errors, and runs every test suite:
# all suites once, the window-free suites again under AddressSanitizer and UBSan, and the
# Windows build's suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_WINDOW=OFF
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs" -L windowfree)

# The window-free program for Windows, cross-built with MinGW-w64; its suites run under wine,
# with wine's cmd.exe running the scripts.
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON -DVELMORA_WINDOW=OFF
cmake --build build-windows -j "$jobs"
(cd build-windows && ctest --output-on-failure)
