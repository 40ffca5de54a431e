#!/usr/bin/env bash
# Sets up the machine, builds Velmora and starts it in a demo folder of test files, so that
# pressing Create at once makes Test01..Test10 there.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

demo="${VELMORA_DEMO:-${HOME:-/tmp}/velmora-demo}"
if [ ! -d "$demo" ]; then
    mkdir -p "$demo"
    for i in 01 02 03 04 05 06 07 08 09 10; do
        printf 'input of test %s\n' "$i" > "$demo/test.in$i"
        printf 'answer of test %s\n' "$i" > "$demo/test.ou$i"
    done
fi
echo "Velmora runs in the demo folder $demo"
cd "$demo"
exec "$repo/build/bin/velmora"
