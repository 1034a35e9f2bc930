#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's MIDI input on a JACK dummy server under Xvfb: jack_midiseq, a JACK
# sender, is connected to the program's input port (there from start-up, named after
# the program); its C4 lights the key Z on the screen while it sounds and lets it go
# between, and every message reaches jack_midi_dump, the chosen device, as it came
# through the pass-through. Disconnecting the sender lets the key go, and the note it
# left sounding at the device is turned off. Started with --no-midi-through, the input
# lights the key the same and nothing of it reaches the device, which still plays the
# window's own notes.
# With E2E_SERVER=pipewire the same on a headless PipeWire session (see servers.sh).
#   midi_input.sh <zelbrin binary> <scratch folder> [through|no-through]
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
MODE=${3:-through}
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump
if [ "$MODE" = no-through ]; then
    start_app "$APP" --no-midi-through
else
    start_app "$APP"
fi
find_client_area "$WINDOW"
choose_dump_device

program_input() {
    $JACK_LSP 2>/dev/null | grep -E '^Zelbrin(-[0-9]+)?:in$' | head -1
}
wait_for_app 30 "the program's MIDI input port" program_input ||
    fail "the program offers no JACK MIDI input: $($JACK_LSP | tr '\n' ' ')"
INPUT=$(program_input)

# The mean brightness (0 to 1) of a patch of the face of the white key whose left edge
# is $1 pixels into the client area: below the black keys, above the label.
key_face() {
    import -window root -crop "16x20+$((CLIENT_X + $1 + 8))+$((CLIENT_Y + 64 + 95))" png:- 2>/dev/null |
        convert - +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}
KEY_Q_LEFT=8   # key 0, never played here: the released look
KEY_Z_LEFT=136 # key 7, C4
released_face=$(key_face $KEY_Q_LEFT)
z_pressed() { awk -v z="$(key_face $KEY_Z_LEFT)" -v q="$released_face" 'BEGIN { exit !(z < q - 0.05) }'; }
z_released() { awk -v z="$(key_face $KEY_Z_LEFT)" -v q="$released_face" 'BEGIN { exit !(z > q - 0.02 && z < q + 0.02) }'; }
z_released || fail "key Z does not look released before the input plays (face $(key_face $KEY_Z_LEFT), released $released_face)"

# C4 held for 0.75 s of every second, from the loop's start.
"${E2E_JACK_RUN[@]}" jack_midiseq seq 48000 0 60 36000 >"$WORK/seq.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 30 sh -c "$JACK_CONNECT seq:out '$INPUT' 2>/dev/null" || fail "jack_midiseq could not be connected to $INPUT"

for round in 1 2; do
    wait_for_app 10 "key Z lit by the input (round $round)" z_pressed ||
        fail "key Z never lit while the input played C4 (face $(key_face $KEY_Z_LEFT), released $released_face)"
    wait_for_app 10 "key Z let go by the input (round $round)" z_released ||
        fail "key Z never went back while C4 was off (face $(key_face $KEY_Z_LEFT))"
done
if [ "$MODE" = no-through ]; then
    # Q, played after the input's notes were taken, reaches the device behind anything
    # they would have sent there.
    wait_for_app 30 "the keyboard focus" main_window_has_focus || fail "the main window does not have the keyboard"
    xdotool key q
    wait_for_app 10 "Q's note-off at jack_midi_dump" sh -c "grep -q '90 35 00' '$WORK/dump.log'" ||
        fail "Q did not reach jack_midi_dump: $(received_messages | tr '\n' '|')"
    passed=$(received_messages | grep -cE '^(90|80) 3c ' || true)
    [ "$passed" -eq 0 ] || fail "$passed of the input's messages reached the device with --no-midi-through"
    $JACK_DISCONNECT seq:out "$INPUT"
    wait_for_app 5 "key Z let go after the sender was disconnected" z_released ||
        fail "key Z stayed lit after its sender was disconnected"
    exit_app
    check_app_log
    echo "PASS: with --no-midi-through $INPUT lit key Z with jack_midiseq's C4 and let it go, twice; none of its messages reached jack_midi_dump, which got Q"
    exit 0
fi
wait_for_app 10 "the pass-through at jack_midi_dump" sh -c "[ \$(grep -c '80 3c 40' '$WORK/dump.log') -ge 2 ]" ||
    fail "jack_midi_dump did not receive the input's notes: $(received_messages | tr '\n' '|')"
notes=$(received_messages | grep -E '^(90|80) 3c ' | sort -u | tr '\n' '|')
[ "$notes" = "80 3c 40|90 3c 40|" ] || fail "the notes did not pass through as they came: $notes"

# Held, then disconnected: the source has gone, so the key goes.
wait_for_app 10 "key Z lit once more" z_pressed || fail "key Z did not light again"
$JACK_DISCONNECT seq:out "$INPUT"
wait_for_app 5 "key Z let go after the sender was disconnected" z_released ||
    fail "key Z stayed lit after its sender was disconnected"
sleep 1
z_released || fail "key Z lit again with no sender connected"
# Nothing is left sounding at the device: the note the sender left on was turned off.
last=$(received_messages | grep -E '^(90|80) 3c ' | tail -1)
case "$last" in
    "80 3c 40" | "90 3c 00") ;;
    *) fail "the note the sender left sounding was not turned off at the device: the last C4 message was '$last'" ;;
esac

exit_app
check_app_log
echo "PASS: $INPUT lit key Z with jack_midiseq's C4 and let it go, twice; $(grep -c '3c 40' "$WORK/dump.log") of its messages passed through to jack_midi_dump unchanged; the key went when the sender was disconnected"
