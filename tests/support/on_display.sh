#!/usr/bin/env bash
# Runs a command on an X server of its own, a virtual screen of WIDTHxHEIGHT at 24 bits:
# on_display.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]. The display's number is drawn at random
# from a wide range, not the lowest free one: a server that another suite has just ended may
# still be taking its socket away, and the next server given that lowest number would lose
# its own socket to it, so that no new client could connect (seen under load on 2
# processors). The server tells when it is ready (-displayfd); a number that another server
# holds makes it end at once, and the next number is tried. VELMORA_DISPLAYS=FIRST-LAST sets
# the range the numbers are drawn from (200-30199 unless set), so that suites on one machine
# can keep out of displays that others use.
set -euo pipefail
range=${VELMORA_DISPLAYS:-200-30199}
[[ "$range" =~ ^([0-9]+)-([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -le "${BASH_REMATCH[2]}" ] ||
    { echo "FAILED: VELMORA_DISPLAYS is '$range', not FIRST-LAST"; exit 1; }
first=${BASH_REMATCH[1]} count=$((BASH_REMATCH[2] - BASH_REMATCH[1] + 1))
screen=$1
shift
told=$(mktemp)
server=""
trap '[ -z "$server" ] || kill "$server" 2> /dev/null || true; [ -z "$server" ] || wait "$server" 2> /dev/null || true; rm -f "$told"' EXIT
number=""
for _ in $(seq 20); do
    candidate=$((first + (RANDOM * 32768 + RANDOM) % count))
    [ -e "/tmp/.X${candidate}-lock" ] && continue
    : > "$told"
    Xvfb ":$candidate" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3> "$told" > /dev/null 2>&1 &
    server=$!
    for _ in $(seq 300); do # 30 s at most
        if [ "$(head -n 1 "$told")" = "$candidate" ]; then
            number=$candidate
            break 2
        fi
        kill -0 "$server" 2> /dev/null || break # the number was taken: the next one
        sleep 0.1
    done
    kill "$server" 2> /dev/null || true
    wait "$server" 2> /dev/null || true
    server=""
done
[ -n "$number" ] || { echo "FAILED: no X server started on a display of its own"; exit 1; }
export DISPLAY=":$number"
"$@"
