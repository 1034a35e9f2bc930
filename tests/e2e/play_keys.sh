#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a JACK dummy server under Xvfb: jack_midi_dump's port is chosen in
# the device list with a click, then the computer key Q is pressed and released and
# key 31 is clicked; the port must receive exactly the instrument (bank 0, program 0)
# and those two notes. Also: start-up shows no message box and loads no image-format
# plugin, the window is fixed in size without maximize, and Exit ends the program.
# With E2E_SERVER=pipewire the same on a headless PipeWire session (see servers.sh).
#   play_keys.sh <zelbrin binary> <scratch folder> [screenshot.png]
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
SHOT=${3:-}
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers

start_dump

start_app "$APP"
# Start-up's error boxes show before the window (start_app fails on one); once the
# window shows its device list, start-up is over, and no box may stand beside it.
find_client_area "$WINDOW"
wait_for_app 60 "the device list's first entries" list_row_painted 1 ||
    fail "the device list showed no entry within 60 s of the window"
if message_box_shown; then
    cat "$WORK/app.log" >&2
    fail "start-up showed a message box"
fi
# Qt probes an image of unnamed format with every such plugin: the window's icon is read
# as PNG outright, and the menu bar's extension icon waits until it is drawn.
plugins=$(grep -o '/imageformats/[^ ]*' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ' || true)
[ -z "$plugins" ] || fail "start-up loaded image-format plugins: $plugins"

# What the window manager reads: a fixed size and no maximize (the Motif hints' functions
# lack MWM_FUNC_MAXIMIZE, 0x10; the size hints' minimum and maximum are one size).
hints=$(xprop -id "$WINDOW" _MOTIF_WM_HINTS WM_NORMAL_HINTS)
functions=$(sed -n 's/^_MOTIF_WM_HINTS.* = \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\2/p' <<<"$hints")
[ -n "$functions" ] && [ $((functions & 0x10)) -eq 0 ] || fail "the window offers maximize: $hints"
min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the window's size is not fixed: $hints"

choose_dump_device

xdotool key q
wait_for_app 60 "Q's note-off" grep -q '90 35 00' "$WORK/dump.log" ||
    fail "Q did not sound and end within 60 s; received: $(received_messages | tr '\n' '|')"
# Key 31 ("["): white key at x 584..617, below the reach of any black key.
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
wait_for_app 60 "key 31's note-off" grep -q '90 54 00' "$WORK/dump.log" ||
    fail "key 31 did not sound and end within 60 s; received: $(received_messages | tr '\n' '|')"

if [ -n "$SHOT" ]; then
    import -window root "$SHOT"
fi

# Compared once the program has ended: its port is closed only after the peer has
# taken the last message, so anything it sent beyond these is in the dump by then.
exit_app
received=$(received_messages)
expected=$'b0 00 00\nc0 00\n90 35 7f\n90 35 00\n90 54 7f\n90 54 00'
if [ "$received" != "$expected" ]; then
    echo "received:" >&2
    echo "$received" >&2
    fail "the port did not receive exactly the program change and the two notes"
fi
check_app_log
echo "PASS: device row $CHOSEN_ROW; received: $(echo "$received" | tr '\n' '|')"
