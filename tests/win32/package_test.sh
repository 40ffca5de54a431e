#!/usr/bin/env bash
# The Windows zip and installer as a user meets them, in a wine prefix of their own on a
# display of its own (run through with_display.sh): package_test.sh BUILD_DIR
set -euo pipefail
build=$1
rm -rf "$WINEPREFIX/drive_c/velmora-zip" "$build"/velmora-*-win64.zip
(cd "$build" && cpack -G ZIP > /dev/null)
zip=$(ls "$build"/velmora-*-win64.zip)
setup=$(ls "$build"/velmora-*-win64-setup.exe)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# The window of a Velmora that was just started, waited for.
velmora_window() {
    local id=""
    for _ in $(seq 150); do
        id=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || fail "Velmora showed no window"
    sleep 0.5
    echo "$id"
}

# Closes Velmora's window as a user would and checks that it ended with exit code 0.
close_and_check() {
    local id=$1 what=$2
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 2>/dev/null || true
    wait
    [ "$(cat "$scratch/code")" = 0 ] || fail "$what ended with $(cat "$scratch/code")"
}

# Starts velmora.exe in a folder, waits for its window, closes it and checks the exit code.
start_and_close() {
    local exe=$1 folder=$2
    (cd "$folder" && wine "$exe"; echo $? > "$scratch/code") &
    close_and_check "$(velmora_window)" "$exe"
    echo "ok: $exe starts and closes with exit code 0"
}

# Presses Create in a running Velmora as a user would (Tab from the Test Sequence to Create,
# Space, then Y for Yes) and waits until Test01..Test10 are in the folder and the scripts gone.
create_in() {
    local id=$1 folder=$2
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.3
    for _ in $(seq 10); do xdotool key --clearmodifiers Tab; sleep 0.05; done
    xdotool key --clearmodifiers space
    # The question, once it is there: a window of the program's name beside its own.
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^velmora$' 2> /dev/null | grep -qvx "$id" && break
        sleep 0.1
    done
    xdotool key --clearmodifiers y
    for _ in $(seq 300); do
        [ -f "$folder/Test10/test.out" ] && [ ! -e "$folder/creach.bat" ] && break
        sleep 0.2
    done
    for i in 01 02 03 04 05 06 07 08 09 10; do
        [ "$(cat "$folder/Test$i/test.in" 2>/dev/null)" = "in $i" ] ||
            fail "Create made no Test$i in $folder"
    done
    [ ! -e "$folder/cr.bat" ] || fail "cr.bat was left in $folder"
    # The run's console stays with its outcome, titled with cr.bat's path, until a key closes
    # it (its process is velmora.exe, which an uninstaller could not remove meanwhile).
    local console=""
    for _ in $(seq 100); do
        console=$(xdotool search --onlyvisible --name 'cr\.bat' 2>/dev/null | head -n 1) || true
        [ -n "$console" ] && break
        sleep 0.2
    done
    [ -n "$console" ] || fail "the run's console did not stay, titled with cr.bat's path"
    xdotool windowactivate --sync "$console" 2>/dev/null || true
    sleep 0.3
    xdotool key --clearmodifiers space
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name 'cr\.bat' > /dev/null 2>&1 || break
        sleep 0.2
    done
    ! xdotool search --onlyvisible --name 'cr\.bat' > /dev/null 2>&1 ||
        fail "a key did not close the run's console"
}

# Ten pairs of test files in a folder, and no test folders yet.
lay_test_files() {
    mkdir -p "$1"
    rm -rf "$1"/Test[0-9][0-9]
    for i in 01 02 03 04 05 06 07 08 09 10; do
        printf 'in %s' "$i" > "$1/test.in$i"
        printf 'out %s' "$i" > "$1/test.ou$i"
    done
}

# The working folder of a Windows shortcut: the string after the name and relative path in
# the .lnk format (MS-SHLLINK 2.4), read without the shell.
shortcut_working_folder() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & 0x1:
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & 0x2:
    at += struct.unpack_from("<I", data, at)[0]
unicode = flags & 0x80
for bit in (0x4, 0x8, 0x10):
    if not flags & bit:
        if bit == 0x10:
            sys.exit(0)
        continue
    count = struct.unpack_from("<H", data, at)[0]
    size = count * (2 if unicode else 1)
    text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
    at += 2 + size
    if bit == 0x10:
        print(text)
PY
}

# The zip: velmora.exe, README.txt and the licence, nothing else needed beside them.
mkdir -p "$WINEPREFIX/drive_c/velmora-zip"
unzip -q "$zip" -d "$WINEPREFIX/drive_c/velmora-zip"
[ "$(cd "$WINEPREFIX/drive_c/velmora-zip" && ls | sort | tr '\n' ' ')" = "LICENSE.txt README.txt velmora.exe " ] ||
    fail "the zip holds $(ls "$WINEPREFIX/drive_c/velmora-zip")"
# crlf FILE: every line of the text file ends in CR LF, as every Notepad reads lines.
crlf() { [ -s "$1" ] && ! grep -qv $'\r$' "$1" && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; }
for text in README.txt LICENSE.txt; do
    crlf "$WINEPREFIX/drive_c/velmora-zip/$text" || fail "the zip's $text has lines that do not end in CR LF"
done
start_and_close "$WINEPREFIX/drive_c/velmora-zip/velmora.exe" "$scratch"

# The installer's pages are Velmora's: its picture at the side of the first (on white; the
# stock one is dark), its name at the foot of the next, not the installer system's.
pages=$(wine "$build/bin/installer_pages.exe" "$(winepath -w "$setup")" 2>/dev/null | tr -d '\r')
grep -qx "text: Velmora [0-9.]*" <<< "$pages" || fail "the installer's pages do not carry Velmora's name: $pages"
! grep -qi "nullsoft" <<< "$pages" || fail "the installer's pages name the installer system: $pages"
grep -qx "picture: ffffff" <<< "$pages" || fail "the installer's side picture is not Velmora's: $pages"
echo "ok: the installer's pages carry Velmora's name and picture"

# The installer, silently: Program Files, the Start menu entry, the uninstaller.
program_files="$WINEPREFIX/drive_c/Program Files/Velmora"
wine "$setup" /S
for _ in $(seq 100); do [ -f "$program_files/uninstall.exe" ] && break; sleep 0.2; done
[ -f "$program_files/velmora.exe" ] || fail "the installer put no velmora.exe in Program Files"
[ -f "$program_files/README.txt" ] || fail "the installer put no README.txt in Program Files"
[ -f "$program_files/LICENSE.txt" ] || fail "the installer put no LICENSE.txt in Program Files"
for text in README.txt LICENSE.txt; do
    crlf "$program_files/$text" || fail "the installed $text has lines that do not end in CR LF"
done
shortcut=$(find "$WINEPREFIX/drive_c" -name 'Velmora.lnk' -path '*Start Menu*' | head -n 1)
[ -n "$shortcut" ] || fail "no Start menu entry"
echo "ok: installed with a Start menu entry"
start_and_close "$program_files/velmora.exe" "$scratch"

# The uninstall entry as Programs and Features reads it.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
for value in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
             QuietUninstallString EstimatedSize; do
    wine reg query "$uninstall_key" /v "$value" 2>/dev/null | grep -q "$value" ||
        fail "the uninstall entry has no $value"
done
size=$(wine reg query "$uninstall_key" /v EstimatedSize 2>/dev/null | tr -d '\r' |
       awk '/EstimatedSize/ {print $3}')
[ $((size)) -gt 100 ] || fail "EstimatedSize is $size KiB"
# The publisher is the maker the program's version information names.
wine reg query "$uninstall_key" /v Publisher 2>/dev/null | tr -d '\r' |
    grep -q "Publisher *REG_SZ *The Velmora developers$" || fail "the uninstall entry's publisher is another name"
echo "ok: the uninstall entry has its size ($((size)) KiB) and the other entries"

# "Open Velmora here" on a folder's background menu: Explorer starts the verb's command with
# that folder as the working folder.
verb='HKCR\Directory\Background\shell\Velmora'
wine reg query "$verb" /ve 2>/dev/null | grep -q "Open Velmora here" || fail "no folder verb"
wine reg query "$verb" /v Icon 2>/dev/null | grep -qi 'velmora.exe' || fail "the verb has no icon"
command=$(wine reg query "$verb\command" /ve 2>/dev/null | tr -d '\r' |
          sed -n 's/.*REG_SZ[[:space:]]*//p')
[ "$command" = '"C:\Program Files\Velmora\velmora.exe"' ] ||
    fail "the verb's command is $command"
echo "ok: the folder verb names $command"
tests="$WINEPREFIX/drive_c/test data"
lay_test_files "$tests"
program=$(winepath -u "$(echo "$command" | tr -d '"')")
(cd "$tests" && wine "$program"; echo $? > "$scratch/code") &
id=$(velmora_window)
create_in "$id" "$tests"
close_and_check "$id" "the folder verb's Velmora"
echo "ok: started as Explorer starts the verb, a Create makes Test01..Test10 in the folder"

# The Start menu entry starts in the user's profile, never in Program Files: a Create from it
# lands in the profile.
working=$(shortcut_working_folder "$shortcut")
[ "$working" = "%USERPROFILE%" ] || fail "the Start menu entry starts in '$working'"
profile=$(winepath -u "$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
lay_test_files "$profile"
(wine start /wait "$(winepath -w "$shortcut")"; echo $? > "$scratch/code") &
id=$(velmora_window)
create_in "$id" "$profile"
close_and_check "$id" "the Start menu entry's Velmora"
[ ! -e "$program_files/Test01" ] || fail "a Create from the Start menu made folders in Program Files"
echo "ok: the Start menu entry starts in %USERPROFILE%, and a Create from it lands there"

# The uninstaller's window, as a user starts it from Programs and Features: its caption is its
# name, with no blank at its end; Cancel leaves everything.
temp="$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")"
(wine "$program_files/uninstall.exe" > /dev/null 2>&1 &)
uninstaller=""
for _ in $(seq 150); do
    uninstaller=$(xdotool search --name '^Velmora .* Uninstall' 2>/dev/null | head -n 1 || true)
    [ -n "$uninstaller" ] && break
    sleep 0.2
done
[ -n "$uninstaller" ] ||
    fail "the uninstaller showed no window: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
caption=$(xdotool getwindowname "$uninstaller")
[ "$caption" = "Velmora $(basename "$setup" | sed 's/^velmora-\(.*\)-win64-setup.exe$/\1/') Uninstall" ] ||
    fail "the uninstaller's caption is '$caption'"
# Cancelled, and gone: its copy of itself in Temp must have ended before the uninstall below.
uninstaller_pid=$(xdotool getwindowpid "$uninstaller" 2> /dev/null || true)
xdotool windowactivate --sync "$uninstaller" key --clearmodifiers Escape 2>/dev/null || true
for _ in $(seq 150); do
    if [ -n "$uninstaller_pid" ]; then
        kill -0 "$uninstaller_pid" 2> /dev/null || break
    else
        xdotool search --name '^Velmora .* Uninstall' > /dev/null 2>&1 || break
    fi
    sleep 0.2
done
[ -z "$uninstaller_pid" ] || ! kill -0 "$uninstaller_pid" 2> /dev/null ||
    fail "the uninstaller did not end when it was cancelled"
[ -f "$program_files/velmora.exe" ] || fail "cancelling the uninstaller removed Velmora"
echo "ok: the uninstaller's caption is '$caption'"

# The uninstaller returns before it is done: wait until the folder is gone. It runs from a
# copy of itself in a folder of Temp, which must go too.
rm -rf "$temp"/~nsu*.tmp
wine "$program_files/uninstall.exe" /S
for _ in $(seq 150); do [ -e "$program_files" ] || break; sleep 0.2; done
for _ in $(seq 100); do compgen -G "$temp/~nsu*.tmp" > /dev/null || break; sleep 0.2; done
! compgen -G "$temp/~nsu*.tmp" > /dev/null || fail "the uninstaller left $(cd "$temp" && ls -d ~nsu*.tmp) in Temp"
[ ! -e "$program_files" ] || fail "the uninstaller left $(ls "$program_files")"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Velmora.lnk' -path '*Start Menu*')" ] ||
    fail "the uninstaller left the Start menu entry"
! wine reg query "$verb" > /dev/null 2>&1 || fail "the uninstaller left the folder verb"
! wine reg query "$uninstall_key" > /dev/null 2>&1 || fail "the uninstaller left its entry"
echo "ok: uninstalled, nothing left behind"
