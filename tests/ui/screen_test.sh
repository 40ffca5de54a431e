#!/usr/bin/env bash
# The real window on an X display with a window manager, as a user meets it: where it lies at
# each screen size and scale, Velmora's icon on every window of ours, and a long run that
# shows the window, not the closed question. screen_test.sh BUILD_DIR
set -euo pipefail
support="$(cd "$(dirname "$0")/../support" && pwd)"
export VELMORA_DESKTOP="$support/desktop.sh"
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
build=$1 work=$2 width=$3 height=$4 check=$5
. "$VELMORA_DESKTOP"
# With VELMORA_LATE_WM, the window manager starts a moment after the window shows, as after a
# restart of the window manager or on a desktop that starts it last.
[ -n "${VELMORA_LATE_WM:-}" ] || start_window_manager
cd "$work/data"
"$build/bin/velmora" > /dev/null 2>&1 &
app=$!
trap 'kill $app 2> /dev/null || true' EXIT
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n 1) ||
    { echo "FAILED: Velmora's window did not show within 30 s" >&2; exit 1; }
# Placed before the window manager starts: a window without a frame stands where it was put.
where() { xwininfo -id "$window" | awk '/Absolute upper-left/ {printf "%s ", $NF}'; }
if [ -n "${VELMORA_LATE_WM:-}" ]; then
    steady 500 where > /dev/null || { echo "FAILED: the window did not stay in place" >&2; exit 1; }
    start_window_manager
fi
# The window manager frames the window a moment after it shows; Velmora then places it. A
# window manager that starts later may frame it anew, so the window is found again.
look_again() {
    window=$(xdotool search --onlyvisible --name '^Velmora$' 2> /dev/null | tail -n 1 || true)
    [ -n "$window" ] && framed "$window"
}
within 30 look_again || { echo "no frame around the window within 30 s"; exit 1; }
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep '=' | sed 's/.*= //; s/,//g')
# On a busy machine the window may still be placed again in its frame: until it stays put.
steady 1000 where > /dev/null || { echo "FAILED: the window did not stay in place" >&2; exit 1; }
# The frame: the client's place less the window manager's extents (left, right, top, bottom).
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "x=" $NF}
    /Absolute upper-left Y/ {print "y=" $NF} /Width:/ {print "w=" $NF} /Height:/ {print "h=" $NF}')"
read -r l r t b <<< "$extents"
echo "frame $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) screen $width $height" > "$work/frame"
icon_size() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | wc -c; }
echo "main $(icon_size "$window")" > "$work/icons"
echo "$x $y" > "$work/client"
[ "$check" != shot ] || import -window root "$work/screen.png"
[ "$check" = all ] || exit 0

# Clicks at a point of the window's client area (the table's pixels).
click() { xdotool mousemove $((x + $1)) $((y + $2)) click 1; }
box() { first 30 settled_box; }
# Make 1..200,000 first, so the window looks the same before and during the run.
click 272 61
xdotool key ctrl+a type 200000
click 432 61
# Entering a field selects its text to be typed over: that selection is the program's, so the X
# primary selection stays what the user last selected (here "kept"), for the long Test Sequence
# as for a stock field, entered from another or clicked again; a selection the user makes (a
# double click on a word) becomes it.
primary() { timeout 5 xclip -selection primary -o 2> /dev/null || true; }
printf kept | xclip -selection primary -i
kept() { [ "$(primary)" = kept ]; }
for point in "300 29" "250 93" "300 29" "300 29" "250 93" "250 93"; do # Test Sequence, Temp Input
    click $point
    holds 300 kept || echo "a click at $point made it $(primary | head -c 40)" >> "$work/primary"
done
xdotool mousemove $((x + 170)) $((y + 93)) click --repeat 2 --delay 80 1
word() { [ "$(primary)" = test ]; }
within 30 word || echo "a double click on Temp Input's first word made it $(primary | head -c 40)" >> "$work/primary"
touch "$work/primary"
# The question: its icon, then No.
click 204 340
question=$(box)
echo "question $(icon_size "$question")" >> "$work/icons"
press "$question" Escape
within 30 no_box || { echo "FAILED: the question stayed after Escape" >&2; exit 1; }
# The error box, for a script that cannot be written: its icon, then OK.
mkdir cr.bat
click 204 340
question=$(box)
press "$question" Return
other_box() { settled_box | grep -vx "$question" || true; }
error=$(first 30 other_box) || { echo "FAILED: no error box for a script that cannot be written" >&2; exit 1; }
echo "error $(icon_size "$error")" >> "$work/icons"
press "$error" Return
within 30 no_box || { echo "FAILED: the error box stayed after Return" >&2; exit 1; }
rmdir cr.bat
import -window "$window" "$work/before.png"
# A long run of 200,000 tests whose files are missing. While it runs, the window shows itself,
# with the busy pointer, and the console window has the icon too.
click 204 340
press "$(box)" Return
console_window() { xdotool search --onlyvisible --name 'cr.bat|velmora-cmd' 2>/dev/null | head -n 1 || true; }
console=$(first 30 console_window) && echo "console $(icon_size "$console")" >> "$work/icons"
within 30 no_box || { echo "FAILED: the question stayed during the run" >&2; exit 1; }
# The window as it shows itself during the run, once it has painted after the question.
shows_itself() {
    import -window "$window" "$work/during.png"
    local changed
    changed=$(compare -metric AE "$work/before.png" "$work/during.png" null: 2>&1 || true)
    [ "${changed%%.*}" -lt 800 ]
}
within 10 shows_itself || true
SESSION

mkdir -p "$work/data"
check_frame() {
    read -r _ fx fy fw fh _ sw sh < "$work/frame"
    [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ] ||
        fail "$1: the frame $fw x $fh at $fx,$fy leaves the $sw x $sh screen"
    echo "ok: $1: the frame $fw x $fh lies at $fx,$fy on the $sw x $sh screen"
}
# Whether the last run's frame (read into fx and fy) lies at the table's 333,222 in the screen's
# pixels, exactly, at every scale. at_table_place SCALE
at_table_place() {
    read -r _ fx fy _ < "$work/frame"
    [ "$fy" -eq 222 ] && [ "$fx" -eq 333 ]
}
run() { # WIDTH HEIGHT SCALE CHECK
    QT_SCALE_FACTOR=$3 bash "$support/on_display.sh" "$1x$2" \
        bash "$work/session.sh" "$build" "$work" "$1" "$2" "$4"
}

run 1280 1024 1 all
at_table_place 1 || fail "the frame lies at $fx,$fy, not the table's 333,222"
echo "ok: the frame lies at the table's 333,222"
while read -r what size; do
    [ "$size" -gt 1000 ] || fail "the $what window carries no icon"
    echo "ok: the $what window carries Velmora's icon"
done < "$work/icons"
[ -e "$work/primary" ] || fail "the primary selection was never looked at"
[ ! -s "$work/primary" ] || fail "the X primary selection: $(cat "$work/primary")"
echo "ok: entering a field leaves the primary selection as it was; the user's selection sets it"
[ "$(wc -l < "$work/icons")" -eq 4 ] || fail "only these windows were seen: $(cut -d' ' -f1 < "$work/icons" | tr '\n' ' ')"
changed=$(compare -metric AE "$work/before.png" "$work/during.png" null: 2>&1 || true)
[ "${changed%%.*}" -lt 800 ] ||
    fail "during the run the window differs from itself in $changed pixels: the question still shows"
echo "ok: during a long run the window shows itself ($changed pixels differ)"

# At scale 1.5 the frame lies at the table's place in the screen's pixels, and the hint memo
# has all four lines
# of its frame: of the memo's last two columns and rows (its rectangle at 1.5 times the
# table's) one is the frame's line, with no yellow but at a corner.
run 1280 1024 1.5 shot
at_table_place 1.5 ||
    fail "at scale 1.5 the frame lies at $fx,$fy, not the table's 333,222 in the screen's pixels"
echo "ok: at scale 1.5 the frame lies at $fx,$fy"
read -r cx cy < "$work/client"
yellow_in() { convert "$work/screen.png" -crop "$1" +repage txt:- | grep -c '#FFFF00' || true; }
mx=$((cx + 240)) my=$((cy + 312)) # the memo's 160,208 at 1.5
edge() { # what: the fewest yellow pixels in either of two lines
    local a=$1 b=$2
    [ "$a" -le 2 ] || [ "$b" -le 2 ] || fail "at scale 1.5 the hint memo has no $3 line ($a and $b yellow pixels)"
}
edge "$(yellow_in 1x156+$((mx + 454))+$my)" "$(yellow_in 1x156+$((mx + 455))+$my)" right
edge "$(yellow_in 456x1+$mx+$((my + 154)))" "$(yellow_in 456x1+$mx+$((my + 155)))" bottom
edge "$(yellow_in 1x156+$mx+$my)" "$(yellow_in 1x156+$((mx + 1))+$my)" left
edge "$(yellow_in 456x1+$mx+$my)" "$(yellow_in 456x1+$mx+$((my + 1)))" top
echo "ok: at scale 1.5 the hint memo has its four lines"

# A window manager that starts after the window frames it where it stands; the window then
# moves its frame to the table's place, at scale 1.5 too, where the toolkit does not see that
# frame come.
for scale in 1 1.5; do
    VELMORA_LATE_WM=1 run 1280 1024 "$scale" frame
    at_table_place "$scale" ||
        fail "at scale $scale, framed by a window manager that started later, the frame lies at $fx,$fy, not the table's 333,222"
    echo "ok: at scale $scale, framed by a window manager that started later, the frame lies at $fx,$fy"
done

# Where the frame does not fit at the table's place, it is moved as little as needed: flush
# with the screen's edge it would cross, in the screen's pixels, on every screen size and
# scale that fits the window.
as_little_as_needed() {
    read -r _ fx fy fw fh _ sw sh < "$work/frame"
    local ex=333 ey=222
    [ $((ex + fw)) -le "$sw" ] || ex=$((sw - fw))
    [ $((ey + fh)) -le "$sh" ] || ey=$((sh - fh))
    [ "$ex" -ge 0 ] || ex=0
    [ "$ey" -ge 0 ] || ey=0
    [ "$fx" -eq "$ex" ] && [ "$fy" -eq "$ey" ] ||
        fail "$1: the frame $fw x $fh lies at $fx,$fy, not at $ex,$ey"
    echo "ok: $1: the frame $fw x $fh lies at $fx,$fy, moved as little as needed"
}
run 1280 1024 2 frame
check_frame "QT_SCALE_FACTOR=2"
as_little_as_needed "QT_SCALE_FACTOR=2 on 1280x1024"
run 800 600 1 frame
check_frame "an 800x600 screen"
as_little_as_needed "an 800x600 screen"
run 800 600 1.5 frame
check_frame "QT_SCALE_FACTOR=1.5 on 800x600"
as_little_as_needed "QT_SCALE_FACTOR=1.5 on 800x600"
