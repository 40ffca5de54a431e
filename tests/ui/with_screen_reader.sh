#!/usr/bin/env bash
# Runs a command as a screen reader's user has it: on an X display of its own with a window
# manager, in a session bus of its own with the accessibility bus started, and Qt's bridge to
# it on. with_screen_reader.sh COMMAND [ARGUMENTS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${VELMORA_IN_SESSION_BUS:-}" ]; then
    VELMORA_IN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2> /dev/null || true' EXIT
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        > /dev/null 2>&1 && break
    sleep 0.1
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 VELMORA_SCREEN_READER=1 bash "$here/with_openbox.sh" "$@"
