#!/usr/bin/env bash
# What a user sees at the end of a Create, at the real window on an X display with a window
# manager: every run's console stays with its outcome until a key closes it; a run with
# missing sources names the incomplete tests, while Velmora's window answers, and the next
# Create closes the last run's console; a run cut short (its console closed after the
# question, or killed, its interpreter killed, Velmora itself killed) is never taken for a
# finished one. outcome_screen_test.sh BUILD_DIR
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
# To the error stream: a failure inside a function whose output is captured still shows.
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
. "$VELMORA_DESKTOP"
start_window_manager
app=""
trap 'kill -9 $app 2> /dev/null || true; kill -9 $(ours velmora-console) 2> /dev/null || true' EXIT

# lay FOLDER FIRST LAST [WIDTH]: test.in<i> and test.ou<i> for i in FIRST..LAST.
lay() {
    mkdir -p "$1"
    for i in $(seq -f "%0${4:-1}g" "$2" "$3"); do
        printf 'in %s\r\n' "$i" > "$1/test.in$i"
        printf 'out %s\r\n' "$i" > "$1/test.ou$i"
    done
}
# start FOLDER: Velmora in that folder; sets app and window, and x, y of its client area.
start() {
    cd "$1"
    "$build/bin/velmora" > "$work/velmora.out" 2>&1 &
    app=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Velmora$' |
        head -n 1) || fail "Velmora's window did not show within 30 s"
    # Framed by the window manager, then placed by Velmora: where it stays.
    within 30 framed "$window" || fail "Velmora's window got no frame within 30 s"
    eval "$(steady 500 place "$window")" || fail "Velmora's window did not stay in place"
}
click() { xdotool mousemove $((x + $1)) $((y + $2)) click 1; }
box() { first 30 settled_box; }
# The text a window gives Ctrl+C: all of a console's, a message box's own.
copied() {
    xclip -selection clipboard < /dev/null > /dev/null 2>&1 # forget what was copied before
    xdotool windowactivate --sync "$1" 2> /dev/null || true
    [ "${2:-}" = box ] || xdotool key --clearmodifiers ctrl+a
    xdotool key --clearmodifiers ctrl+c
    first 10 clipboard || true
}
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<< "$1"; }
create() {
    click 204 340
    press "$(box)" Return
}
# make LAST: the test sequence 1..LAST
make_sequence() {
    click 272 61
    xdotool key ctrl+a type "$1"
    click 432 61
}
console() { xdotool search --onlyvisible --name "${1:-cr\\.bat}" 2> /dev/null | head -n 1 || true; }
wait_console() { first 30 console "$@" || fail "no console window${1:+ titled $1}"; }
no_console() { [ -z "$(console)" ]; }
# The question a console asks on its close: a window titled like it, other than the console.
question_of() {
    xdotool search --onlyvisible --name '^.*cr\.bat$' 2> /dev/null | grep -v "^$1\$" | head -n 1 || true
}
# asked CONSOLE: waits for the console's question and prints it.
asked() { first 30 question_of "$1"; }
done_files() { # every test of the ten has both copies, the same as its sources
    for i in 01 02 03 04 05 06 07 08 09 10; do
        [ "$(cat "Test$i/test.in" 2> /dev/null)" = "$(cat "test.in$i")" ] || return 1
    done
    [ ! -e cr.bat ] && [ ! -e creach.bat ]
}
# Waits until the folder Test$1 exists.
wait_made() { within 60 test -d "Test$1" || fail "the run did not reach Test$1"; }
complete_count() { # how many of Test1..TestN hold both copies
    local n=0
    for d in Test*/; do
        [ -f "$d/test.in" ] && [ -f "$d/test.out" ] && n=$((n + 1))
    done
    echo "$n"
}

# 1. A complete run: the console stays with its outcome until a key is pressed, and the window
# warns of nothing. A second Create over the same folders is the success it is: the folders
# there already are no errors.
lay "$work/clean" 1 10 2
start "$work/clean"
create
stayed=$(wait_console 'cr\.bat \(finished\)$')
[ -d Test10 ] || fail "the complete run made no Test10"
text=$(copied "$stayed")
grep -qF "10 of 10 tests are complete." <<< "$text" || fail "no outcome: $(tail -n 3 <<< "$text")"
[ "$(tail -n 1 <<< "$text")" = "Press any key to close this window." ] ||
    fail "the last line is not the key's: $(tail -n 2 <<< "$text")"
shown=$(boxes | head -n 1); [ -z "$shown" ] || fail "a finished run showed a box: $(copied "$shown")"
press "$stayed" space
within 30 no_console || fail "a key did not close the finished console"
create
stayed=$(wait_console 'cr\.bat \(finished\)$') ||
    fail "the second Create counted errors: $(xdotool search --onlyvisible --name 'cr.bat' getwindowname %@)"
text=$(copied "$stayed")
grep -qF "A subdirectory or file Test01 already exists." <<< "$text" || fail "no MD line"
grep -qF "10 of 10 tests are complete." <<< "$text" || fail "the second run is not complete"
grep -q "error line" <<< "$text" && fail "the second run says it showed error lines"
press "$stayed" Return
within 30 no_console || fail "Enter did not close the finished console"
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a complete run's console stays until a key, and a second Create has no errors"

# 2. Three sources missing: the console stays and names the three tests; the window answers.
lay "$work/missing" 1 10 2
rm "$work/missing/test.in03" "$work/missing/test.ou07" "$work/missing/test.in09"
start "$work/missing"
create
stayed=$(wait_console 'cr\.bat \(finished')
text=$(copied "$stayed")
expected="7 of 10 tests are complete. Incomplete: Test03 (test.in03 not found), Test07 (test.ou07 not found), Test09 (test.in09 not found)."
grep -qF "$expected" <<< "$text" || fail "the console does not say '$expected': $(tail -n 3 <<< "$text")"
shown=$(boxes | head -n 1); [ -z "$shown" ] || fail "a finished run showed a box: $(copied "$shown")"
# While the console stays, Velmora's window asks its question again.
click 204 340
question=$(box) || fail "Velmora's window did not answer while the console stayed"
press "$question" Escape
within 30 no_box || fail "the question stayed after Escape"
grep -qF "The run showed 3 error lines." <<< "$text" || fail "the error lines are not counted"
# The next Create closes this run's console; its own stays.
# By its process: the X server may give the next console's window the same id.
old_console=$(xdotool getwindowpid "$stayed")
create
gone() { ! kill -0 "$old_console" 2> /dev/null; }
within 30 gone || fail "the next Create left the last run's console"
stayed=$(wait_console 'cr\.bat \(finished')
press "$stayed" alt+F4
within 30 no_console || fail "closing the finished console asked or failed"
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a run with missing sources keeps its console, naming them"

# 3. The console closed during the run: the user is asked, No goes on, Yes stops the run, and
# the window warns with the count.
lay "$work/closed" 1 4000 6
start "$work/closed"
make_sequence 200000
create
running=$(wait_console)
wait_made 000500
press "$running" alt+F4
asked=$(asked "$running") || fail "closing the console mid-run asked nothing"
press "$asked" Return # No, the default
no_question() { [ -z "$(question_of "$running")" ]; }
within 30 no_question || fail "the question stayed after No"
[ -n "$(console)" ] || fail "No closed the console"
press "$running" alt+F4
asked=$(asked "$running") || fail "the second close asked nothing"
press "$asked" alt+y
warning=$(box) || fail "no warning after a run whose console was closed"
made=$(complete_count)
text=$(copied "$warning" box)
expected="The run was stopped before its end: $(grouped "$made") of 200,000 tests are complete."
grep -qF "$expected" <<< "$text" || fail "the warning does not say '$expected': $text"
[ -z "$(ours velmora-cmd)" ] || fail "an interpreter is left"
press "$warning" Return
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a console closed mid-run asks first, stops the run, and the window warns: $expected"

# 4. The interpreter killed: the console stays, and the window warns.
lay "$work/killed" 1 4000 6
start "$work/killed"
make_sequence 200000
create
wait_console > /dev/null
wait_made 000300
kill -KILL $(ours 'velmora-cmd /C')
warning=$(box) || fail "no warning after the interpreter was killed"
made=$(complete_count)
text=$(copied "$warning" box)
expected="The run was stopped before its end: $(grouped "$made") of 200,000 tests are complete."
grep -qF "$expected" <<< "$text" || fail "the warning does not say '$expected': $text"
press "$warning" Return
stayed=$(wait_console 'cr\.bat \(stopped')
grep -qF "The run was stopped before its end: the interpreter was ended." <<< "$(copied "$stayed")" ||
    fail "the console does not say the run was stopped"
press "$stayed" alt+F4
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a killed interpreter keeps the console and the window warns: $expected"

# 5. The console's window killed mid-run: the run ends with it, and the window warns.
lay "$work/console-killed" 1 4000 6
start "$work/console-killed"
make_sequence 200000
create
running=$(wait_console)
wait_made 000300
kill -TERM "$(xdotool getwindowpid "$running")"
warning=$(box) || fail "no warning after the console was killed"
text=$(copied "$warning" box)
grep -qF "The run was stopped before its end: " <<< "$text" || fail "the warning says: $text"
within 30 test -z "$(ours velmora-cmd)" || fail "the run outlived its console"
press "$warning" Return
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a console killed mid-run is said: $text"

# 5b. The console's X connection killed mid-run (xkill, as a window manager's force quit does):
# the toolkit ends the console, the run ends with it, and the window warns with the count the
# disk holds.
lay "$work/console-xkilled" 1 4000 6
start "$work/console-xkilled"
make_sequence 200000
create
running=$(wait_console)
wait_made 000300
xkill -id "$running" > /dev/null
warning=$(box) || fail "no warning after the console's connection was killed"
within 30 test -z "$(ours velmora-cmd)" || fail "the run outlived its console"
made=$(complete_count)
text=$(copied "$warning" box)
expected="The run was stopped before its end: $(grouped "$made") of 200,000 tests are complete."
grep -qF "$expected" <<< "$text" || fail "the warning does not say '$expected': $text"
press "$warning" Return
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a console whose X connection was killed is said: $expected"

# 6. Velmora's window closed mid-run: it answers the window manager meanwhile, its close asks
# with the count so far (No goes on, Yes stops the run), the window warns and stays, and the
# console says the run was stopped. The console's title shows how far the run is.
lay "$work/window-closed" 1 4000 6
start "$work/window-closed"
make_sequence 200000
create
running=$(wait_console)
wait_made 000300
progress=$(xdotool getwindowname "$running")
[[ "$progress" =~ cr\.bat\ \(running:\ [0-9,]+\ of\ 200,000\)$ ]] ||
    fail "the console's title does not show how far the run is: $progress"
xdotool windowactivate --sync "$window" 2> /dev/null || true
xdotool key --clearmodifiers alt+F4
asked=$(box) || fail "closing the window mid-run asked nothing"
text=$(copied "$asked" box)
grep -qF "Stop the run?" <<< "$text" || fail "the window's close asks: $text"
grep -qE "[0-9,]+ of 200,000 tests are done so far." <<< "$text" || fail "no count in: $text"
press "$asked" Return # No, the default, as in the console
within 30 no_box || fail "the question stayed after No"
[ -n "$(ours 'velmora-cmd /C')" ] || fail "No stopped the run"
xdotool windowactivate --sync "$window" 2> /dev/null || true
xdotool key --clearmodifiers alt+F4
asked=$(box) || fail "the second close asked nothing"
press "$asked" alt+y
# The warning: a box other than the question that Yes closes.
warning_box() { settled_box | grep -vx "$asked" || true; }
warning=$(first 30 warning_box) || fail "no warning after Yes"
text=$(copied "$warning" box)
grep -qF "The run was stopped before its end: " <<< "$text" || fail "the warning says: $text"
within 30 test -z "$(ours 'velmora-cmd /C')" || fail "Yes did not stop the run"
press "$warning" Return
xdotool getwindowname "$window" > /dev/null 2>&1 || fail "the window went with the run"
stayed=$(wait_console 'cr\.bat \(stopped')
press "$stayed" alt+F4
kill "$app"; wait "$app" 2> /dev/null || true
echo "ok: a close of the window mid-run asks, Yes stops the run and the window stays"

# 7. Velmora itself killed mid-run: the run ends with it, the console says so, and the next
# Create in the folder makes all its tests.
lay "$work/orphan" 1 4000 6
lay "$work/orphan" 1 10 2
start "$work/orphan"
make_sequence 200000
create
wait_console > /dev/null
wait_made 000300
kill -KILL "$app"
# The console says so once it has ended the interpreter.
stayed=$(wait_console 'cr\.bat \(stopped')
[ -z "$(ours velmora-cmd)" ] || fail "the run outlived its Velmora"
grep -qF "The run was stopped before its end: Velmora ended." <<< "$(copied "$stayed")" ||
    fail "the console does not say Velmora ended"
press "$stayed" alt+F4
[ -f cr.bat ] || fail "the scripts of the stopped run are gone"
start "$work/orphan"
create
within 60 done_files || fail "the second Create did not make every test and clean up"
echo "ok: a run ends with its Velmora, and the next Create makes every test"
echo "PASSED"
SESSION

bash "$support/on_display.sh" 1280x1024 bash "$work/session.sh" "$build" "$work"
