#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A chosen port that leaves and comes back, on a JACK dummy server or PipeWire (with
# E2E_SERVER=pipewire): the program starts on jack_midi_dump's port with the Banjo; the
# dump is stopped (one box says the port went; it is closed) and started again, three
# times. Each returning port must receive the instrument first, bank select 0 and program
# 105, before the note of a key clicked then, and nothing else: a reopened port whose first
# messages went out before the server's connection carried them would miss its
# instrument and play the next notes on the piano.
#   reopen_port.sh <zelbrin binary> <scratch folder>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
ROUNDS=3
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump

start_app "$APP" --device monitor --instrument banjo
find_client_area "$WINDOW"
wait_for_app 60 "the program change of the chosen instrument" grep -q 'c0 69' "$WORK/dump.log" ||
    fail "jack_midi_dump received no program change 105 at start-up; it received: $(received_messages | tr '\n' '|')"

expected=$'b0 00 00\nc0 69\n90 54 7f\n90 54 00'
summary=""
for round in $(seq "$ROUNDS"); do
    kill -INT "$DUMP_PID"
    wait_until 30 sh -c "! $JACK_LSP | grep -qx midi-monitor:input" || fail "round $round: the dump's port did not go"
    wait "$DUMP_PID" 2>/dev/null || true
    wait_for 100 message_box_shown || fail "round $round: no box said the chosen port went"
    dismiss_box
    mv "$WORK/dump.log" "$WORK/dump.$((round - 1)).log"

    start_dump
    wait_for_app 30 "the connection to the returning port (round $round)" program_feeds_dump ||
        fail "round $round: the returning port was not opened again"
    # The instrument is sent as the open succeeds; a few seconds cover a loaded machine.
    wait_for_app 10 "the instrument at the returning port (round $round)" grep -q 'c0 69' "$WORK/dump.log" ||
        fail "round $round: the returning port got no program change 105 within 10 s of its connection; it received: $(received_messages | tr '\n' '|')"
    # Key 31 ("["): white key at x 584..617, below the reach of any black key.
    xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
    wait_for_app 30 "key 31's note-off at the returning port (round $round)" grep -q '90 54 00' "$WORK/dump.log" ||
        fail "round $round: key 31 did not reach the returning port; it received: $(received_messages | tr '\n' '|')"
    received=$(received_messages)
    [ "$received" = "$expected" ] ||
        fail "round $round: the returning port received $(tr '\n' '|' <<<"$received") instead of the instrument and key 31: $(tr '\n' '|' <<<"$expected")"
    summary+="$(tr '\n' '|' <<<"$received") "
done

exit_app
check_app_log
echo "PASS ($E2E_SERVER): the port came back $ROUNDS times and each time received, in order: $summary"
