#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in the user's language on the real X server, read back as a screen reader
# reads it (AT-SPI, on an accessibility bus of the test's own): started with
# LANG=de_DE.UTF-8 (a locale generated for the test alone) or with LANGUAGE=ja, its
# menus, help text and list captions, a demo's caption while it plays, the About
# window's title as the window system shows it, and Exit by the language's access key.
# A screenshot of the main window goes to the file given.
#   language.sh <zelbrin binary> <scratch folder> <screenshot.png> <case>
#     de   German from LANG; Exit is "&Beenden" (Alt+B)
#     ja   Japanese from LANGUAGE over an English LANG; Exit is "終了(&X)" (Alt+X)
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
SHOT=$3
CASE=$4
READER=$(dirname "$0")/accessible_texts.py
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump

# A session bus and the accessibility bus on it, as a desktop session has them.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" >"$WORK/dbus.log" 2>&1 &
E2E_PIDS+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
wait_until 30 test -S "$XDG_RUNTIME_DIR/bus" || fail "the D-Bus session bus did not start within 30 s"
"${E2E_AT_SPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}" --launch-immediately >"$WORK/at-spi.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 30 sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1' ||
    fail "the accessibility bus did not start within 30 s: $(cat "$WORK/at-spi.log")"

case "$CASE" in
    de)
        mkdir -p "$WORK/locale"
        localedef -i de_DE -c -f UTF-8 "$WORK/locale/de_DE.UTF-8" ||
            fail "no German locale could be generated (Debian: locales)"
        export LOCPATH="$WORK/locale" LANG=de_DE.UTF-8
        about=Über
        about_title="Über Zelbrin"
        exit_key=alt+b
        help=$'label\t1. Gerät wählen\\n2. Instrument wählen\\n3. Mit der Maus oder mit den\\n   beschrifteten Tasten spielen'
        expected=(
            $'menu item\tÜber' $'menu item\tDemo' $'menu item\tTasten' $'menu item\tBeenden'
            $'menu item\tSwanee River' $'menu item\tZufälliger Klang' $'menu item\tOktave'
            $'menu item\tAnschlagstärke' $'menu item\tKanal' $'menu item\tGlissando'
            "$help" $'label\tMIDI-Gerät' $'label\tInstrument' $'menu item\tHaltepedal\tLeertaste')
        demo=$'label\tDEMO: Rosamunde\\n     mit Akkordeon\\nZUM STOPPEN HIER KLICKEN'
        demo_key=p
        ;;
    ja)
        export LANGUAGE=ja
        about=バージョン情報
        about_title="Zelbrin のバージョン情報"
        exit_key=alt+x
        help=$'label\t1. デバイスを選ぶ\\n2. 音色を選ぶ\\n3. マウスか、鍵盤に書かれた\\n   パソコンのキーで演奏'
        expected=(
            $'menu item\tバージョン情報' $'menu item\tデモ(D)' $'menu item\t鍵盤(K)' $'menu item\t終了(X)'
            $'menu item\tスワニー河(S)' $'menu item\tオクターブ(O)'
            "$help" $'label\tMIDI デバイス' $'label\t音色')
        demo=$'label\tデモ: ビア樽ポルカ\\n     音色: アコーディオン\\nここをクリックしてデモを停止'
        demo_key=p
        ;;
    *) fail "unknown case $CASE" ;;
esac

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_app "$APP" --device monitor
find_client_area "$WINDOW"
wait_for_app 60 "the start-up's program change" grep -q 'c0 00' "$WORK/dump.log" ||
    fail "jack_midi_dump received no program change within 60 s"

give_window_the_keyboard() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
    wait_for_app 30 "the keyboard focus on the main window" main_window_has_focus ||
        fail "the main window ($WINDOW) did not get the keyboard within 30 s"
}
read_tree() { timeout -s KILL 30 /usr/bin/python3 "$READER" >"$WORK/tree.txt" 2>"$WORK/reader.log"; }
tree_shows() { read_tree && grep -qxF "$1" "$WORK/tree.txt"; }
wait_for_app 60 "the menu bar on the accessibility bus" tree_shows "${expected[0]}" ||
    fail "the accessibility tree shows no '${expected[0]}': $(cat "$WORK/reader.log") $(head -c 2000 "$WORK/tree.txt")"
for line in "${expected[@]}"; do
    grep -qxF "$line" "$WORK/tree.txt" || fail "the window shows no '$line'; it shows:
$(grep -E '^(menu item|label)' "$WORK/tree.txt")"
done
grep -qF $'menu item\tAbout' "$WORK/tree.txt" && fail "the menu bar still shows 'About'"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"

# A demo's caption while it plays, by the Demo menu's access keys; Esc stops it.
give_window_the_keyboard
open_demo_menu
xdotool key "$demo_key"
wait_for_app 30 "the demo's caption" tree_shows "$demo" ||
    fail "the help text while the demo plays is not '$demo'; it shows: $(grep '^label' "$WORK/tree.txt" | head -3)"
xdotool key Escape
wait_for_app 30 "the help text after the demo" tree_shows "$help" ||
    fail "the help text did not come back after the demo; it shows: $(grep '^label' "$WORK/tree.txt" | head -3)"

# The About window, chosen as a screen reader's user chooses it.
timeout -s KILL 30 /usr/bin/python3 "$READER" press "$about" || fail "'$about' could not be chosen"
wait_for_app 30 "the window '$about_title'" sh -c "xwininfo -root -tree | grep -qF '\"$about_title\"'" ||
    fail "no window titled '$about_title'; shown: $(shown_titles)"

give_window_the_keyboard
since=$(date +%s%N)
xdotool key "$exit_key"
wait_for_end "$since"
check_app_log
echo "PASS: $CASE: menus, help text, captions, a demo's caption and the About window in the language; Exit by $exit_key"
