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

# Starts velmora.exe in a folder, waits for its window, closes it as a user would and checks
# that it ended with exit code 0.
start_and_close() {
    local exe=$1 folder=$2 id=""
    (cd "$folder" && wine "$exe"; echo $? > "$scratch/code") &
    for _ in $(seq 150); do
        id=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || fail "$exe showed no window"
    sleep 0.5
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 2>/dev/null || true
    wait
    [ "$(cat "$scratch/code")" = 0 ] || fail "$exe ended with $(cat "$scratch/code")"
    echo "ok: $exe starts and closes with exit code 0"
}

# The zip: velmora.exe and README.txt, nothing else needed beside them.
mkdir -p "$WINEPREFIX/drive_c/velmora-zip"
unzip -q "$zip" -d "$WINEPREFIX/drive_c/velmora-zip"
[ "$(cd "$WINEPREFIX/drive_c/velmora-zip" && ls | sort | tr '\n' ' ')" = "README.txt velmora.exe " ] ||
    fail "the zip holds $(ls "$WINEPREFIX/drive_c/velmora-zip")"
start_and_close "$WINEPREFIX/drive_c/velmora-zip/velmora.exe" "$scratch"

# The installer, silently: Program Files, the Start menu entry, the uninstaller.
program_files="$WINEPREFIX/drive_c/Program Files/Velmora"
wine "$setup" /S
for _ in $(seq 100); do [ -f "$program_files/uninstall.exe" ] && break; sleep 0.2; done
[ -f "$program_files/velmora.exe" ] || fail "the installer put no velmora.exe in Program Files"
[ -f "$program_files/README.txt" ] || fail "the installer put no README.txt in Program Files"
shortcut=$(find "$WINEPREFIX/drive_c" -name 'Velmora.lnk' -path '*Start Menu*' | head -n 1)
[ -n "$shortcut" ] || fail "no Start menu entry"
echo "ok: installed with a Start menu entry"
start_and_close "$program_files/velmora.exe" "$scratch"

# The uninstaller returns before it is done: wait until the folder is gone.
wine "$program_files/uninstall.exe" /S
for _ in $(seq 150); do [ -e "$program_files" ] || break; sleep 0.2; done
[ ! -e "$program_files" ] || fail "the uninstaller left $(ls "$program_files")"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Velmora.lnk' -path '*Start Menu*')" ] ||
    fail "the uninstaller left the Start menu entry"
echo "ok: uninstalled, nothing left behind"
