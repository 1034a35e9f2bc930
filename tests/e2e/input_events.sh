#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's MIDI input reading each JACK event whole, under Xvfb on a JACK dummy
# server: for each row of a table a sender of the test's own writes its events, each a
# JACK event of its own, and stays connected (its going would release the keys and the
# notes itself). What is a whole channel message passes through to jack_midi_dump (the
# chosen device) and lights its key; the rest (a SysEx begun and never ended, data bytes
# alone or as running status, data bytes over 7F, real-time bytes inside an event) passes
# nothing, lights nothing and swallows nothing after it. The sender then quits, and the
# notes it left held are turned off at the device and their keys go.
#   input_events.sh <zelbrin binary> <send_midi_events binary> <scratch folder>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
SENDER=$2
WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump
start_app "$APP"
find_client_area "$WINDOW"
choose_dump_device
wait_for_app 30 "the program's MIDI input Zelbrin:in" sh -c "$JACK_LSP | grep -qx Zelbrin:in" ||
    fail "the program offers no JACK MIDI input Zelbrin:in: $($JACK_LSP | tr '\n' ' ')"

# The mean brightness (0 to 1) of a patch of the face of the white key whose left edge
# is $1 pixels into the client area: below the black keys, above the label.
key_face() {
    import -window root -crop "16x20+$((CLIENT_X + $1 + 8))+$((CLIENT_Y + 64 + 95))" png:- 2>/dev/null |
        convert - +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}
KEY_Q_LEFT=8   # key 0, never played here: the released look
released_face=$(key_face $KEY_Q_LEFT)
released() { awk -v k="$(key_face "$1")" -v q="$released_face" 'BEGIN { exit !(k > q - 0.02 && k < q + 0.02) }'; }
lit() { awk -v k="$(key_face "$1")" -v q="$released_face" 'BEGIN { exit !(k < q - 0.05) }'; }
# The white keys the rows play, by note: the left edge of each in the client area.
declare -A KEY_LEFT=([3c]=136 [3e]=168 [40]=200 [45]=296)
declare -A KEY_NAME=([3c]="C4 (Z)" [3e]="D4 (X)" [40]="E4 (C)" [45]="A4 (B)")

# name | the note whose key stays lit | events | what reaches jack_midi_dump, a message a field
ROWS=(
    "open-sysex||90,3c,64 90,40,64 f0,7d,01 80,3c,00 80,40,00|90 3c 64|90 40 64|80 3c 00|80 40 00"
    "running-status-and-lone-data|3c|90,3c,64 3e,64 40 45,64|90 3c 64"
    "data-over-7f|3e|90,c5,7f 90,40,f7 b0,07,80 90,3e,64|90 3e 64"
    "real-time-inside|40|90,f8,40,64 f8 fe 90,40,64|90 40 64"
)

# What jack_midi_dump received after the first $1 messages.
passed_since() { received_messages | tail -n +$(($1 + 1)); }
passed_at_least() { [ "$(passed_since "$1" | wc -l)" -ge "$2" ]; }
passed_note_off() { passed_since "$1" | grep -qx "90 $2 00"; }

row=0
for entry in "${ROWS[@]}"; do
    row=$((row + 1))
    IFS='|' read -r -a fields <<<"$entry"
    name=${fields[0]}
    held=${fields[1]}
    read -r -a events <<<"${fields[2]}"
    expected=$(printf '%s\n' "${fields[@]:3}")
    count=$((${#fields[@]} - 3))
    before=$(received_messages | wc -l)
    "$SENDER" "sender-$row" Zelbrin:in "${events[@]}" >"$WORK/sender-$row.log" 2>&1 &
    sender=$!
    E2E_PIDS+=("$sender")
    wait_until 30 grep -qx sent "$WORK/sender-$row.log" || fail "$name: the sender did not send: $(cat "$WORK/sender-$row.log")"
    wait_for_app 10 "$name: the input's whole messages at jack_midi_dump" passed_at_least "$before" "$count" ||
        fail "$name: jack_midi_dump received [$(passed_since "$before" | tr '\n' '|')] of the input's [$(tr '\n' '|' <<<"$expected")]: a message lost"
    sleep 0.5
    [ "$(passed_since "$before")" = "$expected" ] ||
        fail "$name: jack_midi_dump received [$(passed_since "$before" | tr '\n' '|')] for [$(tr '\n' '|' <<<"$expected")]"
    for note in "${!KEY_LEFT[@]}"; do
        if [ "$note" = "$held" ]; then
            wait_for_app 5 "$name: key ${KEY_NAME[$note]} lit" lit "${KEY_LEFT[$note]}" ||
                fail "$name: key ${KEY_NAME[$note]} is not lit while its note is held (face $(key_face "${KEY_LEFT[$note]}"), released $released_face)"
        else
            wait_for_app 5 "$name: key ${KEY_NAME[$note]} released" released "${KEY_LEFT[$note]}" ||
                fail "$name: key ${KEY_NAME[$note]} is lit though no whole message holds it (face $(key_face "${KEY_LEFT[$note]}"), released $released_face)"
        fi
    done
    # The sender goes: the note it left held is turned off at the device, and its key goes.
    before=$(received_messages | wc -l)
    kill -INT "$sender"
    wait "$sender" 2>/dev/null || true
    if [ -n "$held" ]; then
        wait_for_app 10 "$name: the note-off of the note the sender left held" passed_note_off "$before" "$held" ||
            fail "$name: the sender went leaving note $held sounding: jack_midi_dump received [$(passed_since "$before" | tr '\n' '|')]"
        wait_for_app 5 "$name: key ${KEY_NAME[$held]} released after the sender went" released "${KEY_LEFT[$held]}" ||
            fail "$name: key ${KEY_NAME[$held]} stays lit after its sender went"
    fi
done

exit_app
check_app_log
echo "PASS: ${#ROWS[@]} streams of events: each whole channel message reached jack_midi_dump and lit its key, nothing else did, nothing was swallowed behind an unended SysEx, and what a sender left held was let go when it went"
