#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine, in a prefix and an X server of its own: run silently
# (/S), it lays down under C:\Program Files\Zelbrin the same files as the installed folder
# the ZIP holds, plus its uninstaller; it lists that uninstaller in Windows' installed
# programs (the Uninstall key of HKLM) and adds the Start menu entry for all users; the
# installed zelbrin.exe starts until its main window shows (its start-up boxes closed with
# Enter, as e2e_wine.sh does) and Alt+X ends it with status 0; the uninstaller, run
# silently, takes the folder, the entry and the key away again.
#   installer_wine.sh <wine launcher> <installer .exe> <installed folder, the ZIP's> <scratch folder>
set -euo pipefail
RUN=$1
INSTALLER=$2
REFERENCE=$3
WORK=$4
TITLE=Zelbrin

[ -f "$INSTALLER" ] || { echo "SKIP: no installer at $INSTALLER (scripts/package builds it)"; exit 77; }
[ -d "$REFERENCE" ] || { echo "FAIL: no installed folder at $REFERENCE to compare with"; exit 1; }
INSTALLER=$(realpath "$INSTALLER") REFERENCE=$(realpath "$REFERENCE")
rm -rf "$WORK" && mkdir -p "$WORK"

# No menu entries or file types of the prefix in the user's own desktop (winemenubuilder).
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winealsa.drv,winepulse.drv,wineoss.drv=d"
source "$(dirname "$0")/wine_session.sh"

# reg_value <key> <name>: the value's data, as reg query prints it.
reg_value() {
    "$RUN" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelbrin'
folder="$WINEPREFIX/drive_c/Program Files/$TITLE"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$TITLE"

# Install, silently; the installer ends once it is done.
status=0
timeout 300 "$RUN" "$INSTALLER" /S >"$WORK/install.log" 2>&1 || status=$?
"$WINESERVER" -w
[ "$status" -eq 0 ] || fail "the silent install ended with status $status: $(cat "$WORK/install.log")"
[ -d "$folder" ] || fail "nothing installed in C:\\Program Files\\$TITLE; drive C holds: $(cd "$WINEPREFIX/drive_c" && ls -d Program*/* 2>/dev/null | tr '\n' ' ')"

# The same files as the ZIP's folder, and the uninstaller: each of the same size, and the
# same bytes but for programs and DLLs (strip writes the time it ran into their headers).
missing=() differing=()
while IFS= read -r file; do
    if [ ! -f "$folder/$file" ]; then
        missing+=("$file")
    elif [ "$(stat -c %s "$REFERENCE/$file")" != "$(stat -c %s "$folder/$file")" ]; then
        differing+=("$file")
    else
        case $file in
            *.exe | *.dll) ;;
            *) cmp -s "$REFERENCE/$file" "$folder/$file" || differing+=("$file") ;;
        esac
    fi
done < <(cd "$REFERENCE" && find . -type f | sed 's|^\./||' | sort)
[ ${#missing[@]} -eq 0 ] || fail "the installer did not lay down: ${missing[*]}"
[ ${#differing[@]} -eq 0 ] || fail "installed files differ from the ZIP's folder: ${differing[*]}"
extra=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort | while IFS= read -r file; do
    [ -f "$REFERENCE/$file" ] || echo "$file"
done)
[ "$extra" = Uninstall.exe ] || fail "besides the ZIP's files the folder holds '$(echo $extra)', not just Uninstall.exe"
for file in zelbrin.exe LICENSE.txt licenses/Qt/README.txt licenses/Qt/LGPL-3.txt; do
    [ -f "$folder/$file" ] || fail "no $file installed"
done
grep -q 'GNU GENERAL PUBLIC LICENSE' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the GPL's text"
grep -qE "^Qt [0-9]+\.[0-9]+\.[0-9]+ in $TITLE" "$folder/licenses/Qt/README.txt" ||
    fail "licenses/Qt/README.txt names no Qt version: $(head -n 1 "$folder/licenses/Qt/README.txt")"
grep -qE "qt6-base|qtbase-everywhere-src" "$folder/licenses/Qt/README.txt" ||
    fail "licenses/Qt/README.txt does not say where Qt's source is"
if [ -f "$folder/libstdc++-6.dll" ]; then
    [ -f "$folder/licenses/MinGW/README.txt" ] && [ -f "$folder/licenses/MinGW/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt" ] ||
        fail "the MinGW runtime is installed without its licence texts in licenses/MinGW"
fi

# Listed in the installed programs, with its uninstaller; the Start menu entry for all users.
display_name=$(reg_value "$uninstall_key" DisplayName)
[ "$display_name" = "$TITLE" ] || fail "the Uninstall key's DisplayName is '$display_name', not $TITLE"
uninstall_string=$(reg_value "$uninstall_key" UninstallString)
case $uninstall_string in
    *'Program Files\Zelbrin\Uninstall.exe'*) ;;
    *) fail "the Uninstall key's UninstallString is '$uninstall_string', not the installed Uninstall.exe" ;;
esac
[ -f "$menu/$TITLE.lnk" ] || fail "no Start menu entry $menu/$TITLE.lnk; the menu holds: $(ls -R "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" 2>/dev/null | tr '\n' ' ')"
# A shell link holds its target's path in parts: the folder and the file's name.
link=$(strings -el "$menu/$TITLE.lnk")
grep -qF 'Program Files\Zelbrin' <<<"$link" && grep -qx 'zelbrin\.exe' <<<"$link" ||
    fail "the Start menu entry does not start the installed zelbrin.exe: $(strings -el "$menu/$TITLE.lnk" | tr '\n' ' ')"

# The installed program, from its folder alone, until its main window shows.
"$RUN" "$folder/zelbrin.exe" >"$WORK/app.log" 2>&1 &
app_pid=$!
wait_for_main_window
xdotool windowfocus --sync "$WINDOW" key --window "$WINDOW" alt+x
wait_for 40 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "Alt+X did not end the installed program"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"

# Uninstall, silently: NSIS's uninstaller runs on from a copy of itself in the temporary
# folder, so the test waits for every program of the prefix to end.
status=0
timeout 300 "$RUN" "$folder/Uninstall.exe" /S >"$WORK/uninstall.log" 2>&1 || status=$?
timeout 300 "$WINESERVER" -w || fail "the uninstaller did not end within 5 minutes"
[ "$status" -eq 0 ] || fail "the silent uninstall ended with status $status: $(cat "$WORK/uninstall.log")"
[ ! -e "$folder" ] || fail "the folder is left after the uninstall, holding: $(cd "$folder" && find . | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start menu entry is left after the uninstall: $(ls "$menu" | tr '\n' ' ')"
[ -z "$(reg_value "$uninstall_key" DisplayName)" ] || fail "the Uninstall key is left after the uninstall"
echo "PASS: installed silently ($(cd "$REFERENCE" && find . -type f | wc -l) files as in the ZIP, and Uninstall.exe), listed and in the Start menu; the main window showed after $CLOSED start-up box(es) and Alt+X ended it with 0; uninstalled silently, folder, entry and key gone"
