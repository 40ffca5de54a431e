#!/usr/bin/env bash
# Runs a command on a display of its own (Xvfb with a window manager), in a wine prefix of its
# own that is made on first use: usage with_display.sh PREFIX COMMAND... With VELMORA_WINE_TEMPLATE
# naming a finished prefix, a new one is a copy of it, which takes a fraction of a second where
# wineboot takes ten or more.
set -euo pipefail
export WINEPREFIX=$1
support="$(cd "$(dirname "$0")/../support" && pwd)"
export VELMORA_DESKTOP="$support/desktop.sh"
shift
exec bash "$support/on_display.sh" 1280x1024 bash -c '
    . "$VELMORA_DESKTOP"
    start_window_manager || exit 1
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
        if [ -n "${VELMORA_WINE_TEMPLATE:-}" ] && [ -d "$VELMORA_WINE_TEMPLATE/drive_c" ]; then
            rm -rf "$WINEPREFIX"
            cp -a "$VELMORA_WINE_TEMPLATE" "$WINEPREFIX"
        else
            wineboot --init >/dev/null 2>&1
        fi
    fi
    status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    kill "$window_manager" 2>/dev/null || true
    exit "$status"' _ "$@"
