#!/usr/bin/env bash
# Runs a command on an X display of its own with a window manager, as a user's desktop has
# one: with_openbox.sh COMMAND [ARGUMENTS...]
set -euo pipefail
support="$(cd "$(dirname "$0")/../support" && pwd)"
export VELMORA_DESKTOP="$support/desktop.sh"
if [ -z "${VELMORA_IN_XVFB:-}" ]; then
    VELMORA_IN_XVFB=1 exec bash "$support/on_display.sh" 1280x1024 bash "$0" "$@"
fi
. "$VELMORA_DESKTOP"
start_window_manager
QT_QPA_PLATFORM=xcb "$@"
