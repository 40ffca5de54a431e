#!/usr/bin/env bash
# Without a display that answers, Velmora says so in one line and ends with exit code 2 (as its
# manual page says) instead of the toolkit's abort: no display named, an X display with no
# server, a Wayland display with no compositor. no_display_test.sh BUILD_DIR
set -euo pipefail
velmora="$1/bin/velmora"
free=59
while [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
status=0
check() { # check EXPECTED-WORDS ENV...
    local expected=$1 out code=0
    shift
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$velmora" 2>&1) || code=$?
    if [ "$code" != 2 ] || [ "$(wc -l <<< "$out")" != 1 ] || ! grep -qF "$expected" <<< "$out"; then
        echo "FAILED with $*: exit $code, said: $out"
        status=1
    else
        echo "ok: $*: $out"
    fi
}
check "DISPLAY and WAYLAND_DISPLAY are not set"
check "the display :$free cannot be opened" DISPLAY=":$free"
check "the display unix:$free.0 cannot be opened" DISPLAY="unix:$free.0"
check "the Wayland display wayland-9 cannot be opened" WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$runtime"
exit "$status"
