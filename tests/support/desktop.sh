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
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qxF "DISPLAY=$DISPLAY" &&
            echo "$pid"
    done
    return 0
}
