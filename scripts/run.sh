#!/usr/bin/env bash
# Sets up the machine, builds Velmora and starts it in a demo folder of test files, so that
# pressing Create at once makes Test01..Test10 there.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
scripts/setup.sh run
# Only the three programs a run needs, in a configuration of their own without the suites and
# benchmarks (scripts/test.sh builds those).
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF \
    -DVELMORA_BENCH=OFF
cmake --build build-run -j "$(nproc)" --target velmora velmora-cmd velmora-console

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
exec "$repo/build-run/bin/velmora"
