#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's MIDI input reading each JACK event whole, under Xvfb on a JACK dummy
# server: a sender of the test's own writes C4 and E4, a SysEx begun and never ended,
# then their releases, each message a JACK event of its own. The releases after the
# SysEx reach jack_midi_dump (the chosen device) through the pass-through, so no note is
# left sounding there, and neither key stays lit, while the sender is still connected
# (its going would release the keys and the notes itself).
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
before=$(received_messages | wc -l)

# The mean brightness (0 to 1) of a patch of the face of the white key whose left edge
# is $1 pixels into the client area: below the black keys, above the label.
key_face() {
    import -window root -crop "16x20+$((CLIENT_X + $1 + 8))+$((CLIENT_Y + 64 + 95))" png:- 2>/dev/null |
        convert - +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}
KEY_Q_LEFT=8   # key 0, never played here: the released look
released_face=$(key_face $KEY_Q_LEFT)
released() { awk -v k="$(key_face "$1")" -v q="$released_face" 'BEGIN { exit !(k > q - 0.02 && k < q + 0.02) }'; }

"$SENDER" sender Zelbrin:in 90,3c,64 90,40,64 f0,7d,01 80,3c,00 80,40,00 >"$WORK/sender.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 30 grep -qx sent "$WORK/sender.log" || fail "the sender did not send: $(cat "$WORK/sender.log")"

passed() { received_messages | tail -n +$((before + 1)); }
all_passed() { [ "$(passed | wc -l)" -ge 4 ]; }
expected=$'90 3c 64\n90 40 64\n80 3c 00\n80 40 00'
wait_for_app 10 "the releases after the SysEx at jack_midi_dump" all_passed ||
    fail "jack_midi_dump received [$(passed | tr '\n' '|')] of the input's [$(tr '\n' '|' <<<"$expected")]: a note left sounding"
sleep 0.5
[ "$(passed)" = "$expected" ] || fail "jack_midi_dump received [$(passed | tr '\n' '|')] for [$(tr '\n' '|' <<<"$expected")]"
for key in "136 C4 (Z)" "200 E4 (C)"; do
    read -r left name <<<"$key"
    wait_for_app 5 "key $name let go" released "$left" ||
        fail "key $name stays lit after its release came behind an unended SysEx (face $(key_face "$left"), released $released_face)"
done

exit_app
check_app_log
echo "PASS: behind an unended SysEx the releases reached jack_midi_dump ($(passed | tr '\n' '|')) and neither key stayed lit"
