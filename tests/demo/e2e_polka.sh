#!/usr/bin/env bash
# The real program under Xvfb on a JACK dummy server, with jack_midi_dump's port chosen
# as device: Alt+D then P plays the Polka, and the peer must receive bank select 0,
# program 21 and then the score's 142 note-ons and 142 note-offs in the score's order.
#   e2e_polka.sh <zelbrin binary> <expected_midi binary> <scratch folder> [screenshot.png]
set -euo pipefail
APP=$1
EXPECTED=$2
WORK=$3
SHOT=${4:-}
rm -rf "$WORK" && mkdir -p "$WORK"
source "$(dirname "$0")/../e2e/servers.sh"
start_servers

"$EXPECTED" polka >"$WORK/expected.txt"
[ "$(grep -c ' 7f$' "$WORK/expected.txt")" -eq 142 ] || fail "the expected score has not 142 note-ons"

start_dump

start_app "$APP"
sleep 1.5

find_client_area "$WINDOW"
choose_dump_device
before=$(received_messages | wc -l)

xdotool key alt+d
sleep 0.5
xdotool key p
expected_lines=$(wc -l <"$WORK/expected.txt")
if [ -n "$SHOT" ]; then
    sleep 3
    import -window root "$SHOT"
fi
# The tune lasts 24.3 s.
wait_for 600 sh -c "[ \$(awk '/^ *[0-9]+: /' '$WORK/dump.log' | wc -l) -ge $((before + expected_lines)) ]" ||
    fail "the peer received $(($(received_messages | wc -l) - before)) of $expected_lines messages"
sleep 0.5

received_messages | tail -n +$((before + 1)) >"$WORK/demo.txt"
if ! diff -u "$WORK/expected.txt" "$WORK/demo.txt" >"$WORK/diff.txt"; then
    head -40 "$WORK/diff.txt" >&2
    fail "the peer did not receive the Polka's messages in the score's order"
fi

xdotool key alt+x
wait_for 50 sh -c "! kill -0 $APP_PID" || fail "Exit did not end the program"
wait "$APP_PID" || fail "the program ended with status $?"
check_app_log
echo "PASS: device row $CHOSEN_ROW; $(grep -c ' 7f$' "$WORK/demo.txt") note-ons, $(grep -c '^90 .. 00$' "$WORK/demo.txt") note-offs"
