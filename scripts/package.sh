#!/usr/bin/env bash
# Sets up the machine, builds Velmora without its suites and makes its Debian package,
# build-run/velmora_<version>_amd64.deb (install it with apt-get install ./build-run/velmora_*.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
# The configuration scripts/run.sh builds in, so a started Velmora and the package share it.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF \
    -DVELMORA_BENCH=OFF
cmake --build build-run -j "$(nproc)"
(cd build-run && cpack -G DEB)
