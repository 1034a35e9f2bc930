#!/usr/bin/env bash
# The real program on a JACK dummy server under Xvfb: jack_midi_dump's port is chosen in
# the device list with a click, then the computer key Q is pressed and released and
# key 31 is clicked; the port must receive exactly the instrument (bank 0, program 0)
# and those two notes. Also: start-up shows no message box, and Exit ends the program.
#   play_keys.sh <zelbrin binary> <scratch folder> [screenshot.png]
set -euo pipefail
APP=$1
WORK=$2
SHOT=${3:-}
rm -rf "$WORK" && mkdir -p "$WORK"
source "$(dirname "$0")/servers.sh"
start_servers

start_dump

start_app "$APP"
# The window is mapped before the synthesizer has its audio; give an error box the
# chance to appear before looking for one.
sleep 1.5
if xdotool search --onlyvisible --name '^Zelbrin$' >/dev/null 2>&1; then
    cat "$WORK/app.log" >&2
    fail "start-up showed a message box"
fi

find_client_area "$WINDOW"
choose_dump_device

xdotool key q
wait_for 20 sh -c "grep -q '90 35 00' '$WORK/dump.log'" || fail "Q did not sound and end"
# Key 31 ("["): white key at x 584..617, below the reach of any black key.
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
wait_for 20 sh -c "grep -q '90 54 00' '$WORK/dump.log'" || fail "key 31 did not sound and end"
sleep 0.3

if [ -n "$SHOT" ]; then
    import -window root "$SHOT"
fi

received=$(received_messages)
expected=$'b0 00 00\nc0 00\n90 35 7f\n90 35 00\n90 54 7f\n90 54 00'
if [ "$received" != "$expected" ]; then
    echo "received:" >&2
    echo "$received" >&2
    fail "the port did not receive exactly the program change and the two notes"
fi

# Exit from the menu bar: "E&xit" is its third command; Alt+X chooses it.
xdotool key alt+x
wait_for 50 sh -c "! kill -0 $APP_PID" || fail "Exit did not end the program"
wait "$APP_PID" || fail "the program ended with status $?"
check_app_log
echo "PASS: device row $CHOSEN_ROW; received: $(echo "$received" | tr '\n' '|')"
