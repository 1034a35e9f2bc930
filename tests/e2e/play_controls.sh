#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started with --channel 3 on jack_midi_dump's port, under Xvfb on a
# JACK dummy server, played with the playing keys: Space held (the X server repeating
# it) gives the pedal down and up once each, Page Up shifts Q an octave up, Down softens
# it to 112, Esc with W held turns W off and sends the pedal's 0 and All Notes Off, and
# the exit with Space held lifts the pedal; everything on channel 3, and nothing else.
#   play_controls.sh <zelbrin binary> <scratch folder>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump

[ -e /dev/snd/seq ] && fail "the host's ALSA sequencer ports (/dev/snd/seq) would come before the JACK ports in the device list"
start_app "$APP" --device Monitor --channel 3
find_client_area "$WINDOW"
wait_for_app 60 "the connection to midi-monitor:input" program_feeds_dump ||
    fail "the program did not connect to midi-monitor:input within 60 s of its window"
wait_for_app 60 "the program change on channel 3" grep -q 'c2 00' "$WORK/dump.log" ||
    fail "jack_midi_dump received no program change on channel 3 within 60 s; it received: $(received_messages | tr '\n' '|')"

# A click on key 31 ("[", white, below any black key) gives the window the keyboard.
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
wait_for_app 60 "key 31's note-off" grep -q '92 54 00' "$WORK/dump.log" ||
    fail "key 31 did not sound and end on channel 3 within 60 s; received: $(received_messages | tr '\n' '|')"
wait_for_app 60 "the keyboard focus on the main window" main_window_has_focus ||
    fail "the main window ($WINDOW) did not get the keyboard within 60 s of the click"

# Waits for the message $1 ("b2 40 00"), the $2th of its kind (1 unless given).
wait_for_message() {
    wait_for_app 60 "message $1 (number ${2:-1})" sh -c "[ \$(grep -c '$1' '$WORK/dump.log') -ge ${2:-1} ]" ||
        fail "no message $1 (number ${2:-1}) within 60 s; received: $(received_messages | tr '\n' '|')"
}

xdotool keydown space
sleep 1
xdotool keyup space
wait_for_message 'b2 40 00'
xdotool key Page_Up q
wait_for_message '92 41 00'
xdotool key Down q
wait_for_message '92 41 70'
wait_for_message '92 41 00' 2
xdotool keydown w
wait_for_message '92 43 70'
xdotool key Escape
wait_for_message 'b2 7b 00'
xdotool keyup w
wait_for_message '92 43 00' 2
xdotool keydown space
wait_for_message 'b2 40 7f' 2

# Compared once the program has ended: its port is closed only after the peer has taken
# the last message, so anything it sent beyond these is in the dump by then.
exit_app
xdotool keyup space
received=$(received_messages)
expected=$'b2 00 00\nc2 00\n92 54 7f\n92 54 00\nb2 40 7f\nb2 40 00\n92 41 7f\n92 41 00\n92 41 70\n92 41 00\n92 43 70\n92 43 00\nb2 40 00\nb2 7b 00\n92 43 00\nb2 40 7f\nb2 40 00'
if [ "$received" != "$expected" ]; then
    echo "received:" >&2
    echo "$received" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    fail "the port did not receive exactly the playing keys' messages on channel 3"
fi
check_app_log
echo "PASS: received: $(echo "$received" | tr '\n' '|')"
