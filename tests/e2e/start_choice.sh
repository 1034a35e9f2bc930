#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started with --device and --instrument under Xvfb on a JACK dummy
# server: --list-devices numbers the devices as the window lists them, and the program
# starts on jack_midi_dump's port with the instrument chosen, by the same Clicks as entry
# 0's: the port receives bank select 0 and program 105 (Banjo) at start-up, before any
# click, then the note of a clicked key, and nothing else.
# With E2E_SERVER=pipewire the same on a headless PipeWire session (see servers.sh).
#   start_choice.sh <zelbrin binary> <scratch folder> <number|name>
#     number: --device <the port's number in --list-devices> --instrument 105
#     name:   --device Monitor --instrument banjo (unique parts, either case)
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
CASE=$3
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump

[ -e /dev/snd/seq ] && fail "the host's ALSA sequencer ports (/dev/snd/seq) would come before the JACK ports in the device list"
"${E2E_JACK_RUN[@]}" "$APP" --list-devices >"$WORK/devices.txt" 2>"$WORK/list.log" || fail "--list-devices ended with status $?"
[ -s "$WORK/list.log" ] && fail "--list-devices printed to stderr: $(cat "$WORK/list.log")"
# The mapper and the synthesizer, then the server's MIDI inputs in the server's order.
expected_devices=$(printf '0\tMIDI Mapper\n1\tZelbrin GM Synthesizer'; jack_midi_inputs | awk '{ printf "\n%d\t%s", NR + 1, $0 }')
[ "$(cat "$WORK/devices.txt")" = "$expected_devices" ] ||
    fail "--list-devices printed:
$(cat "$WORK/devices.txt")
instead of:
$expected_devices"
number=$(awk -F'\t' '$2 == "midi-monitor:input" { print $1 }' "$WORK/devices.txt")

case "$CASE" in
    number) start_app "$APP" --device "$number" --instrument 105 ;;
    name) start_app "$APP" --instrument banjo --device Monitor ;;
    *) fail "unknown case $CASE" ;;
esac
find_client_area "$WINDOW"
wait_for_app 60 "the connection to midi-monitor:input" program_feeds_dump ||
    fail "the program did not connect to midi-monitor:input within 60 s of its window"
wait_for_app 60 "the program change of the chosen instrument" grep -q 'c0 69' "$WORK/dump.log" ||
    fail "jack_midi_dump received no program change 105 within 60 s; it received: $(received_messages | tr '\n' '|')"

# Key 31 ("["): white key at x 584..617, below the reach of any black key.
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
wait_for_app 60 "key 31's note-off" grep -q '90 54 00' "$WORK/dump.log" ||
    fail "key 31 did not sound and end within 60 s; received: $(received_messages | tr '\n' '|')"
wait_for_app 60 "the keyboard focus on the main window" main_window_has_focus ||
    fail "the main window ($WINDOW) did not get the keyboard within 60 s of the click"

# Compared once the program has ended: its port is closed only after the peer has taken
# the last message, so anything it sent beyond these is in the dump by then.
exit_app
received=$(received_messages)
expected=$'b0 00 00\nc0 69\n90 54 7f\n90 54 00'
if [ "$received" != "$expected" ]; then
    echo "received:" >&2
    echo "$received" >&2
    fail "the port did not receive exactly the chosen instrument and the clicked note"
fi
check_app_log
echo "PASS: --device $([ "$CASE" = number ] && echo "$number" || echo Monitor) (device $number of: $(cut -f2 "$WORK/devices.txt" | tr '\n' '|')); received: $(echo "$received" | tr '\n' '|')"
