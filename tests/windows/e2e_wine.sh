#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed zelbrin.exe under Wine, in a prefix and an X server of its own, loading
# nothing but what lies beside it. Wine has no MIDI ports here, so start-up shows boxes:
# each closes with Enter. Then the main window shows with its title and client size, a
# pressed key lights (with the box of its refused note-on open), the About window has no
# task-bar button, and Alt+X ends the program with status 0.
# With a language (de), Wine's locale says German (LANG, as a prefix takes it), and the
# About window's title and Exit's access key are German.
#   e2e_wine.sh <wine launcher> <installed zelbrin.exe> <scratch folder> [screenshot folder] [language]
set -euo pipefail
RUN=$1
APP=$2
WORK=$3
SHOTS=${4:-$3}
LANGUAGE_CASE=${5:-en}
rm -rf "$WORK" && mkdir -p "$WORK" "$SHOTS"
unset LANGUAGE LC_ALL LC_MESSAGES
case "$LANGUAGE_CASE" in
    en) export LANG=C.UTF-8 about_title="About Zelbrin" exit_key=alt+x shot_suffix="" ;;
    # The title as a pattern: xdotool matches its bytes without the locale the test
    # gives Wine (which the system need not have generated), so "Ü" is any character.
    de) export LANG=de_DE.UTF-8 about_title="(Ü|.|..)ber Zelbrin" exit_key=alt+b shot_suffix="-de" ;;
    *) echo "unknown language $LANGUAGE_CASE" >&2; exit 2 ;;
esac

source "$(dirname "$0")/wine_session.sh"

"$RUN" "$APP" >"$WORK/app.log" 2>&1 &
app_pid=$!

# crop <picture> <x> <y> <width> <height> <out>: a part of the client area.
crop() { convert "$1" -crop "$4x$5+$((CLIENT_X + $2))+$((CLIENT_Y + $3))" +repage "$6"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

wait_for_main_window
[ "$CLOSED" -gt 0 ] || fail "start-up showed no box, though Wine has no MIDI port here"
startup_boxes=$CLOSED

eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
menu=$((HEIGHT - 376))
[ "$WIDTH" -eq 776 ] && [ "$menu" -gt 0 ] || fail "window of ${WIDTH}x${HEIGHT}, not a 776x376 client area and a menu bar"
CLIENT_X=$X
CLIENT_Y=$((Y + menu))
sleep 0.5
import -window root "$SHOTS/windows-main-window$shot_suffix.png"

# Key 31 ("["), a white key at x 584..617 below the reach of any black key, held with the
# mouse: its note-on is refused with a box, and the key is lit while the box is open.
key31=(584 64 34 144)
crop "$SHOTS/windows-main-window$shot_suffix.png" "${key31[@]}" "$WORK/key-up.png"
xdotool mousemove --sync $((CLIENT_X + 600)) $((CLIENT_Y + 184))
sleep 0.3
xdotool mousedown 1
wait_for 40 box_up || fail "the refused note-on showed no box"
sleep 0.5
import -window root "$SHOTS/windows-key-held-box-open.png"
crop "$SHOTS/windows-key-held-box-open.png" "${key31[@]}" "$WORK/key-down.png"
same "$WORK/key-up.png" "$WORK/key-down.png" && fail "the pressed key did not light"
close_boxes
xdotool mouseup 1
wait_for 8 box_up || true
close_boxes

# About, the menu bar's first command: a window without a task-bar button.
xdotool mousemove --sync $((CLIENT_X + 23)) $((Y + menu / 2))
sleep 0.3
xdotool click 1
wait_for 40 sh -c "xdotool search --onlyvisible --name '^$about_title\$' >/dev/null 2>&1" ||
    fail "About did not open its window titled '$about_title'"
about=$(xdotool search --onlyvisible --name "^$about_title\$" | head -n 1)
sleep 0.5
import -window root "$SHOTS/windows-about$shot_suffix.png"
xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the About window has a task-bar button: $(xprop -id "$about" _NET_WM_STATE)"
xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR &&
    fail "the main window is kept off the task bar"
xdotool windowfocus --sync "$about" key --window "$about" Return
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^$about_title\$' >/dev/null 2>&1" ||
    fail "Enter did not close the About window"

# Exit from the menu bar: "E&xit" is its last command; Alt+X chooses it ("&Beenden":
# Alt+B in German).
xdotool windowfocus --sync "$WINDOW" key --window "$WINDOW" "$exit_key"
wait_for 40 sh -c "! kill -0 $app_pid 2>/dev/null" || fail "$exit_key did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS ($LANGUAGE_CASE): $startup_boxes start-up boxes closed with Enter; window ${WIDTH}x${HEIGHT}; the pressed key lit; $about_title off the task bar; $exit_key ended it with 0"
