#!/usr/bin/env bash
# The run's console window on an X display with a window manager, as a user meets it: a run
# keeps its window open, titled with the script's path and saying the run is over, while the
# program that started the run gets the exit code at once: with errors until it is closed, and
# without until a key is pressed, as its last line says. console_screen_test.sh BUILD_DIR
set -euo pipefail
support="$(cd "$(dirname "$0")/../support" && pwd)"
export VELMORA_DESKTOP="$support/desktop.sh"
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
build=$1 work=$2
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
. "$VELMORA_DESKTOP"
start_window_manager

# Without a session bus, as a console started outside a desktop session is: the toolkit must
# not have one started that outlives the console (D-Bus's autolaunch by dbus-launch).
unset DBUS_SESSION_BUS_ADDRESS
# Those of this display only: other suites start buses of their own meanwhile.
buses() {
    for pid in $(pgrep -x 'dbus-daemon|dbus-launch'); do
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid" || true
    done | sort
}
buses_before=$(buses)

# A run with an error: "copy" of a file that is not there.
mkdir -p "$work/errors" && cd "$work/errors"
printf 'md Test01\r\ncopy missing.in Test01\\test.in\r\nmd Test02\r\n' > cr.bat
start=$(date +%s%N)
set +e
"$build/bin/velmora-console" /C '"cr.bat"  ' < /dev/null > /dev/null 2>&1
code=$?
set -e
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ -d Test01 ] && [ -d Test02 ] || fail "the run did not make its folders"
[ "$took" -lt 20000 ] || fail "the exit code came only when the window closed ($took ms)"
echo "exit code $code after $took ms"
title="$work/errors/cr.bat (finished, 1 error)"
window=$(timeout 10 xdotool search --sync --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][().*^$]/\\&/g')\$" | head -n 1) ||
    fail "no window titled '$title' stayed open: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
shown() { xdotool search --onlyvisible --name "cr.bat" > /dev/null && [ -n "$(ours "velmora-console /C")" ]; }
holds 1000 shown || fail "the window closed by itself, or no process keeps it"
# A key reaches the window once the window manager has it, framed; on a loaded machine that and
# the end of the process take a while, so the deadlines are those of a window's showing.
within 30 framed "$window" || fail "the console got no frame within 30 s"
press "$window" alt+F4 # the window manager asks it to close
ended() { [ -z "$(ours "velmora-console /C")" ]; }
state() {
    echo "window $(xdotool getwindowname "$window" 2> /dev/null || echo gone)," \
        "active $(xdotool getactivewindow getwindowname 2> /dev/null || echo none)"
}
within 30 ended || fail "closing the window did not end it ($(state))"

# A run without errors stays too, until a key is pressed.
mkdir -p "$work/clean" && cd "$work/clean"
printf 'md Test01\r\n' > cr.bat
"$build/bin/velmora-console" /C '"cr.bat"  ' < /dev/null > /dev/null 2>&1 || fail "exit code $?"
title="$work/clean/cr.bat (finished)"
window=$(timeout 10 xdotool search --sync --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][().*^$]/\\&/g')\$" | head -n 1) ||
    fail "the window of a run without errors did not stay, titled '$title'"
within 30 framed "$window" || fail "the console got no frame within 30 s"
press "$window" space
within 30 ended || fail "a key did not close the finished window ($(state))"
left=$(comm -13 <(echo "$buses_before") <(buses) | paste -sd, -)
[ -z "$left" ] || fail "the console left a session bus behind: $(ps -o pid=,args= -p "$left" | tr '\n' ';')"
echo "PASSED"
SESSION

bash "$support/on_display.sh" 1280x1024 bash "$work/session.sh" "$build" "$work"
