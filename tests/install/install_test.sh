#!/usr/bin/env bash
# Installs Velmora into a temporary prefix, validates its desktop files, then starts the
# installed program under Xvfb in a folder of test files, presses Create and answers Yes as a
# user would, and checks the Test folders.
set -euo pipefail
build="$1"
support="$(cd "$(dirname "$0")/../support" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" > /dev/null
desktop-file-validate "$prefix/share/applications/org.velmora.Velmora.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" > /dev/null
# The licence the metadata names is the one the project's LICENSE is.
licence=$(sed -n 's/^\([A-Za-z0-9.-]*\) License$/\1/p;q' "$(dirname "$0")/../../LICENSE")
grep -qF "<project_license>$licence</project_license>" \
    "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" ||
    { echo "the AppStream metadata does not name the licence $licence"; exit 1; }
for f in bin/velmora libexec/velmora/velmora-cmd share/man/man1/velmora.1.gz share/doc/velmora/copyright \
         share/doc/velmora/changelog.gz share/man/man1/velmora-cmd.1.gz share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg \
         share/icons/hicolor/48x48/apps/org.velmora.Velmora.png; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# The interpreter answers by the name of its manual page, from the PATH.
PATH="$prefix/bin:$PATH" velmora-cmd /C "echo reached" | grep -q "^reached" ||
    { echo "velmora-cmd is not on the PATH by its name"; exit 1; }

# Without a display the program says so in one line and exits non-zero, instead of Qt's abort.
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/velmora" 2>&1)
code=$?
set -e
[ "$code" -eq 2 ] && [[ "$message" == *"xvfb-run"* ]] ||
    { echo "no-display start gave $code: $message"; exit 1; }

data="$work/data"
mkdir -p "$data"
for i in 01 02 03 04 05 06 07 08 09 10; do
    echo "in $i" > "$data/test.in$i"
    echo "out $i" > "$data/test.ou$i"
done

cat > "$work/session.sh" <<SESSION
set -eu
. "$support/desktop.sh"
cd "$data"
env -u COMSPEC QT_QPA_PLATFORM=xcb "$prefix/bin/velmora" > /dev/null 2>&1 &
app=\$!
window=\$(xdotool search --sync --onlyvisible --name '^Velmora\$' | head -n 1)
eval \$(xdotool getwindowgeometry --shell "\$window")
# The Create button's middle, in the window's client area; a click that comes too early for the
# window is tried again.
question_box() { boxes | head -n 1; }
ask() { xdotool mousemove \$((X + 204)) \$((Y + 340)) click 1; first 5 question_box; }
question=\$(first 30 ask) || { echo "the question did not appear"; kill \$app; exit 1; }
# Without a window manager the keyboard goes to the window under the pointer.
answer() { xdotool mousemove --window "\$question" 5 5 key Return; within 3 no_box; }
within 30 answer || { echo "the question took no answer"; kill \$app; exit 1; }
# Started without a terminal, the run shows in a console window titled with its script, which
# stays with the run's outcome (its title then says the run is finished).
console_of() { xdotool search --onlyvisible --name "/cr\\.bat\$1\\$" 2>/dev/null | head -n 1 || true; }
if first 30 console_of '( \\(finished\\))?' > /dev/null; then
    touch "$work/console-seen"
fi
finished() { [ -f Test10/test.out ] && [ ! -e creach.bat ]; }
within 30 finished || true
console=\$(first 30 console_of ' \\(finished\\)') || true
kill \$app
# A key closes the console that stayed.
if [ -n "\$console" ]; then
    xdotool mousemove --window "\$console" 20 20
    xdotool key space
fi
SESSION
bash "$support/on_display.sh" 1024x768 bash "$work/session.sh"

for i in 01 02 03 04 05 06 07 08 09 10; do
    [ "$(cat "$data/Test$i/test.in")" = "in $i" ] || { echo "Test$i/test.in wrong"; exit 1; }
    [ "$(cat "$data/Test$i/test.out")" = "out $i" ] || { echo "Test$i/test.out wrong"; exit 1; }
done
if [ -e "$data/cr.bat" ] || [ -e "$data/creach.bat" ]; then
    echo "a script was left behind"
    exit 1
fi
[ -e "$work/console-seen" ] || { echo "the run showed no console window"; exit 1; }

# A file manager's "Open With": a launcher that follows the desktop entry rules starts the
# installed entry with a folder, and Velmora works in that folder; without one (the menu) it
# works in the home folder, wherever the launcher stands. The folder's name holds what a shell
# would read.
folder="$work/a b \"c\" \$HOME; x"
mkdir -p "$folder"
cat > "$work/launch.sh" <<SESSION
set -eu
. "$support/desktop.sh"
export PATH="$prefix/bin:\$PATH" QT_QPA_PLATFORM=xcb
# The working folder of the Velmora that the launcher started, found by its window.
started_in() {
    window=\$(timeout 60 xdotool search --sync --onlyvisible --name '^Velmora\$' | head -n 1) ||
        { echo "FAILED: the launcher's Velmora showed no window within 60 s" >&2; exit 1; }
    pid=\$(xdotool getwindowpid "\$window")
    readlink "/proc/\$pid/cwd" > "\$1"
    kill "\$pid"
    gone() { ! kill -0 "\$pid" 2> /dev/null; }
    within 30 gone || { echo "FAILED: the launcher's Velmora did not end" >&2; exit 1; }
}
gio launch "$prefix/share/applications/org.velmora.Velmora.desktop" "\$FOLDER"
started_in "$work/cwd-folder"
cd "$work"
gio launch "$prefix/share/applications/org.velmora.Velmora.desktop"
started_in "$work/cwd-menu"
SESSION
FOLDER=$folder timeout 120 bash "$support/on_display.sh" 1024x768 bash "$work/launch.sh"
[ "$(cat "$work/cwd-folder")" = "$folder" ] ||
    { echo "started for a folder, Velmora worked in $(cat "$work/cwd-folder")"; exit 1; }
[ "$(cat "$work/cwd-menu")" = "$(cd "$HOME" && pwd -P)" ] ||
    { echo "started without a folder, Velmora worked in $(cat "$work/cwd-menu")"; exit 1; }
echo "the desktop entry starts Velmora in the folder a launcher gives it"

# Never the default for folders: where the file manager is the default, set by the desktop or
# only because it is the one entry that claims folders, it stays the default after the install.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data-home" PATH="$prefix/bin:$PATH"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
system_dirs="/usr/local/share:/usr/share"
default_for_folders() { XDG_DATA_DIRS=$1 xdg-mime query default inode/directory; }
update-desktop-database "$prefix/share/applications"
for setting in implicit explicit; do
    if [ "$setting" = explicit ]; then
        XDG_DATA_DIRS=$system_dirs xdg-mime default pcmanfm.desktop inode/directory
    fi
    before=$(default_for_folders "$system_dirs")
    after=$(default_for_folders "$prefix/share:$system_dirs")
    [ "$before" = pcmanfm.desktop ] && [ "$after" = "$before" ] ||
        { echo "the $setting default for folders was $before and is $after after the install"; exit 1; }
done
echo "the default for folders stays $after"
