#!/usr/bin/env bash
# Installs the Debian packages Velmora needs to build, run and test; installs only what is missing.
# usage: setup.sh [run|package]   (run: only what building and starting Velmora need;
# package: that and what making its .deb needs)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libgl-dev fonts-liberation)
if [ "${1:-}" = package ]; then
    packages+=(dpkg-dev file)
elif [ "${1:-}" != run ]; then
    packages+=(clang-format libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool desktop-file-utils
               appstream file dpkg-dev googletest g++-mingw-w64-x86-64-posix wine wine64 clang
               openbox x11-utils nsis zip unzip imagemagick libglib2.0-bin xdg-utils pcmanfm
               libclang-rt-14-dev xclip lintian dbus-daemon dbus-bin dbus-x11 at-spi2-core)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi
