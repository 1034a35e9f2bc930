#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb on a JACK dummy server, with jack_midi_dump's port chosen
# as device: Alt+D then P plays the Polka, and the peer must receive bank select 0,
# program 21 and then the score's 142 note-ons and 142 note-offs in the score's order,
# and at the end the instrument list's program (0) again.
#   e2e_polka.sh <zelbrin binary> <expected_midi binary> <scratch folder> [screenshot.png]
set -euo pipefail
source "$(dirname "$0")/../e2e/servers.sh"
run_with_own_shm "$@"
APP=$1
EXPECTED=$2
WORK=$3
SHOT=${4:-}
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers

"$EXPECTED" polka >"$WORK/expected.txt"
[ "$(grep -c ' 7f$' "$WORK/expected.txt")" -eq 142 ] || fail "the expected score has not 142 note-ons"
# The demo's own messages, as the export writes them, then the list's instrument.
printf 'b0 00 00\nc0 00\n' >>"$WORK/expected.txt"

start_dump

start_app "$APP"
find_client_area "$WINDOW"
choose_dump_device
before=$(received_messages | wc -l)

open_demo_menu
xdotool key p
expected_lines=$(wc -l <"$WORK/expected.txt")
received_since() {
    [ $(($(received_messages | wc -l) - before)) -ge "$1" ]
}
if [ -n "$SHOT" ]; then
    # The picture shows the tune under way: its first 20 messages are in.
    wait_for_app 60 "the Polka's first messages" received_since 20 ||
        fail "the peer received $(($(received_messages | wc -l) - before)) messages within 60 s of P"
    import -window root "$SHOT"
fi
# The tune lasts 24.3 s; a loaded machine stretches it.
wait_for_app 180 "the Polka's $expected_lines messages" received_since "$expected_lines" ||
    fail "the peer received $(($(received_messages | wc -l) - before)) of $expected_lines messages within 180 s"

# Compared once the program has ended: its port is closed only after the peer has
# taken the last message, so anything it sent beyond the score is in the dump by then.
exit_app
received_messages | tail -n +$((before + 1)) >"$WORK/demo.txt"
if ! diff -u "$WORK/expected.txt" "$WORK/demo.txt" >"$WORK/diff.txt"; then
    head -40 "$WORK/diff.txt" >&2
    fail "the peer did not receive the Polka's messages in the score's order"
fi
check_app_log
echo "PASS: device row $CHOSEN_ROW; $(grep -c ' 7f$' "$WORK/demo.txt") note-ons, $(grep -c '^90 .. 00$' "$WORK/demo.txt") note-offs"
