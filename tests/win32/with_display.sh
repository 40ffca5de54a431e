#!/usr/bin/env bash
# Runs a command on a display of its own (Xvfb with a window manager), in a wine prefix of its
# own that is made on first use: usage with_display.sh PREFIX COMMAND...
set -euo pipefail
export WINEPREFIX=$1
shift
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >/dev/null 2>&1 &
    manager=$!
    # Windows get the focus only once the window manager runs.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    [ -d "$WINEPREFIX/drive_c" ] || wineboot --init >/dev/null 2>&1
    status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    kill "$manager" 2>/dev/null || true
    exit "$status"' _ "$@"
