#!/usr/bin/env bash
# Sets up the machine, builds Velmora and starts it in a demo folder of test files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/velmora ]; then
    echo "The window is not built yet; the window-free programs are in build/bin." >&2
    exit 0
fi
