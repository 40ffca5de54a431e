# Shell helpers for a test session on an X display of its own (sourced, not run).

# Starts openbox, as a user's desktop has a window manager, and waits until it manages the
# screen: windows get their frames and the focus only then. Fails after 30 s. With many X
# servers starting at once, a first connection to a new one is sometimes refused (openbox:
# "Failed to open the display"), so an openbox that ends before it manages the screen is
# started again.
start_window_manager() {
    openbox > /dev/null 2>&1 &
    window_manager=$!
    local _
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
        if ! kill -0 "$window_manager" 2> /dev/null; then
            openbox > /dev/null 2>&1 &
            window_manager=$!
        fi
        sleep 0.1
    done
    echo "FAILED: the window manager did not start on $DISPLAY within 30 s"
    return 1
}

# The processes on this session's display whose command line matches $1: those of other
# sessions on the machine, a user's or another test's, are not this test's.
ours() {
    local pid
    for pid in $(pgrep -f "$1"); do
        tr '\0' '\n' 2> /dev/null < "/proc/$pid/environ" | grep -qxF "DISPLAY=$DISPLAY" &&
            echo "$pid"
    done
    return 0
}

# A test waits for what it expects, never for a fixed time: these look every 50 ms until a
# deadline, and a sleep before a check is a fault of the test.
#
# within SECONDS COMMAND...: runs the command until it succeeds, for at most that long; fails
# when it never did.
within() {
    local until=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.05
    done
}
# first SECONDS COMMAND...: prints the command's first output that is not empty, trying for at
# most that long; fails when none came.
first() {
    local until=$((SECONDS + $1)) found
    shift
    while :; do
        found=$("$@")
        [ -n "$found" ] && { echo "$found"; return 0; }
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.05
    done
}
# holds MILLISECONDS COMMAND...: the command succeeds at every look for that long (a window
# that must stay, a selection that must not change); fails at the first look it does not.
holds() {
    local until=$((${EPOCHREALTIME/./} + $1 * 1000))
    shift
    while [ "${EPOCHREALTIME/./}" -lt "$until" ]; do
        "$@" || return 1
        sleep 0.05
    done
    "$@"
}
# steady MILLISECONDS COMMAND...: waits, for at most 30 s, until the command's output has stayed
# the same for that long (a window the window manager and the program are still placing), and
# prints it; fails when it never settled.
steady() {
    local hold=$(($1 * 1000)) until=$((SECONDS + 30)) last now since
    shift
    last=$("$@")
    since=${EPOCHREALTIME/./}
    while [ "$SECONDS" -lt "$until" ]; do
        sleep 0.05
        now=$("$@")
        if [ "$now" != "$last" ]; then
            last=$now
            since=${EPOCHREALTIME/./}
        elif [ $((${EPOCHREALTIME/./} - since)) -ge "$hold" ]; then
            echo "$last"
            return 0
        fi
    done
    return 1
}

# framed WINDOW: the window manager has put its frame around the window.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '='; }
# place WINDOW: x=... y=... of the window's client area on the screen, for eval.
place() {
    xwininfo -id "$1" 2> /dev/null | awk '/Absolute upper-left X/ {print "x=" $NF}
        /Absolute upper-left Y/ {print "y=" $NF}'
}
# What the clipboard holds, or nothing.
clipboard() { xclip -selection clipboard -o 2> /dev/null || true; }
# Velmora's message boxes on this display, titled "velmora": xdotool's names match without
# regard to case, so the main window, "Velmora", is told apart by its exact name.
boxes() {
    local w
    for w in $(xdotool search --onlyvisible --name '^velmora$' 2> /dev/null); do
        xprop -id "$w" WM_NAME 2> /dev/null | grep -q '= "velmora"$' && echo "$w"
    done
    return 0
}
no_box() { [ -z "$(boxes)" ]; }
# The newest box, once the window manager has framed it, or nothing.
settled_box() {
    local newest
    newest=$(boxes | tail -n 1)
    [ -n "$newest" ] && framed "$newest" && echo "$newest"
    return 0
}
# press WINDOW KEY: the key in that window, once it has the focus.
press() {
    xdotool windowactivate --sync "$1" 2> /dev/null || true
    xdotool key --clearmodifiers "$2"
}
