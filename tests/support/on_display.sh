#!/usr/bin/env bash
# Runs a command on an X server of its own, a virtual screen of WIDTHxHEIGHT at 24 bits:
# on_display.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]. The server picks a free display number
# itself and tells it, so any number of these may start at once (xvfb-run -a looks for a free
# number first and starts the server after, which two starting together can race for).
set -euo pipefail
screen=$1
shift
told=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3> "$told" > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; rm -f "$told"' EXIT
number=""
for _ in $(seq 300); do # 30 s at most
    number=$(head -n 1 "$told")
    [[ "$number" =~ ^[0-9]+$ ]] && [ "$(wc -l < "$told")" -ge 1 ] && break
    kill -0 "$server" 2> /dev/null || { echo "FAILED: the X server did not start"; exit 1; }
    number=""
    sleep 0.1
done
[ -n "$number" ] || { echo "FAILED: the X server told no display within 30 s"; exit 1; }
export DISPLAY=":$number"
"$@"
