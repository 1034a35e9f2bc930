#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The names of the program's JACK ports, on a JACK dummy server or PipeWire (with
# E2E_SERVER=pipewire): with the program started on jack_midi_dump's port, its MIDI
# output and its MIDI input must be Zelbrin:out and Zelbrin:in, the names a user
# connects to and a session manager restores. The fault guarded: a JACK client of its own
# for each port, the second of which the server names "Zelbrin-01" on jackd and
# "Zelbrin-NN" on PipeWire (NN its node's id).
#   port_names.sh <zelbrin binary> <scratch folder>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump
start_app "$APP" --device monitor
find_client_area "$WINDOW"
wait_for_app 60 "the connection to midi-monitor:input" program_feeds_dump ||
    fail "the program did not connect to midi-monitor:input within 60 s of its window"
program_ports() {
    $JACK_LSP 2>/dev/null | grep -E '^Zelbrin(-[0-9]+)?:(in|out)$' | sort
}
# The MIDI input opens a moment after the window (after the synthesizer's load).
wait_for_app 60 "the program's MIDI input and output ports" sh -c "[ \$($JACK_LSP 2>/dev/null | grep -cE '^Zelbrin(-[0-9]+)?:(in|out)\$') -eq 2 ]" ||
    fail "the program did not offer one MIDI input and one output within 60 s; its ports: $(program_ports | tr '\n' ' ')"
names=$(program_ports | tr '\n' ' ')
echo "the program's JACK ports on $E2E_SERVER: $names"
# Nothing has clicked the window, and no window manager gives it the keyboard for Alt+X.
xdotool windowfocus --sync "$WINDOW"
exit_app
check_app_log
[ "$names" = "Zelbrin:in Zelbrin:out " ] ||
    fail "the program's JACK ports are $names instead of Zelbrin:in Zelbrin:out"
echo "PASS: the program's JACK ports are $names"
