#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The device list following a real JACK server under Xvfb. The program starts with no
# peer; jack_midi_dump started afterwards joins the list and plays when chosen; another
# port that comes and goes leaves the choice on its port; the chosen port going shows
# one box, and its coming back opens it again without one; the JACK server stopped and
# started again under its name takes its ports away and back, the chosen one reopened,
# and the built-in synthesizer, closed while the port is chosen, plays through the new
# server once it is chosen.
#   follow_ports.sh <zelbrin binary> <scratch folder>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK"
[ -e /dev/snd/seq ] && fail "the host's ALSA sequencer ports (/dev/snd/seq) would come before the JACK ports in the device list"
start_servers

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Whether a port of the program is connected to peer $1's port.
program_feeds() {
    jack_connections_of "$1:input" | grep -Eq '^Zelbrin(-[0-9]+)?:'
}

# Whether row $1 of the device list shows chosen: the highlight's colour behind it.
list_row_chosen() {
    local x=$((CLIENT_X + LIST_LEFT + 3)) y=$((CLIENT_Y + LIST_TOP + 1 + LIST_ROW_HEIGHT * $1 + 1)) share
    share=$(import -window root -crop "180x11+$x+$y" png:- 2>/dev/null |
        convert - +repage -fuzz 25% -fill white -opaque "$HIGHLIGHT" -fill black +opaque white \
            -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    [ -n "$share" ] && awk -v s="$share" 'BEGIN { exit !(s > 0.5) }'
}

# Presses and releases Q and waits for its note-off at peer $1; the count of Q's notes
# there must then be $2.
play_q_at() {
    xdotool key q
    wait_for_app 30 "Q's note-off at $1" sh -c "[ \$(grep -c '90 35 00' '$WORK/$1.log') -ge $2 ]" ||
        fail "Q did not reach $1 (received there: $(tr '\n' '|' <"$WORK/$1.log"))"
}

start_app "$APP"
find_client_area "$WINDOW"
wait_for_app 60 "the synthesizer's entry" list_row_painted 1 || fail "the device list showed no entry within 60 s"
list_row_painted 2 && fail "row 2 shows an entry before any peer runs"
# The highlight the style draws behind the chosen entry: the colour of row 0 now.
HIGHLIGHT=$(import -window root -crop "1x1+$((CLIENT_X + LIST_LEFT + 150))+$((CLIENT_Y + LIST_TOP + 4))" png:- |
    convert - -format '#%[hex:p{0,0}]' info:)
list_row_chosen 0 || fail "row 0 does not show chosen after start-up"

# A port started after the program: listed within a second of the server listing it.
start_peer peer-a
shown_at=$(now_ms)
wait_for_app 30 "peer-a's entry" list_row_painted 2 || fail "peer-a never joined the device list"
joined_ms=$(($(now_ms) - shown_at))
[ "$joined_ms" -le 1500 ] || fail "peer-a joined the list $joined_ms ms after the server listed it"
message_box_shown && fail "a port joining the list showed a box"
click_row 2
wait_for_app 30 "the connection to peer-a" program_feeds peer-a ||
    fail "choosing peer-a connected nothing to it"
wait_for_app 30 "the keyboard focus" main_window_has_focus || fail "the main window did not get the keyboard"
list_row_chosen 2 || fail "row 2 does not show chosen after the click"
play_q_at peer-a 1

# Another port comes and goes: the choice stays on peer-a, which still plays.
start_peer peer-b
sleep 1
stop_peer peer-b
sleep 1
message_box_shown && fail "another port coming and going showed a box"
list_row_chosen 2 || fail "peer-a's row no longer shows chosen after peer-b came and went"
play_q_at peer-a 2
[ "$(grep -c '90 35' "$WORK/peer-b.log" || true)" -eq 0 ] || fail "peer-b received Q"

# The chosen port goes: one box; nothing plays until it comes back, then it is opened
# again without a box.
stop_peer peer-a
expect_one_box 10 "the chosen port went"
dismiss_box
list_row_painted 2 && fail "peer-a's entry stayed after its port went"
start_peer peer-a
wait_for_app 30 "the connection to the returning peer-a" program_feeds peer-a ||
    fail "the returning peer-a was not opened again"
wait_for_app 10 "the instrument at the returning peer-a" grep -q 'c0 00' "$WORK/peer-a.log" ||
    fail "the returning peer-a got no program change: $(tr '\n' '|' <"$WORK/peer-a.log")"
list_row_chosen 2 || fail "the returning peer-a does not show chosen"
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
wait_for_app 30 "key 31 at the returning peer-a" grep -q '90 54 00' "$WORK/peer-a.log" ||
    fail "key 31 did not reach the returning peer-a"

# The JACK server stops and starts again under its name. The built-in synthesizer plays
# through it when chosen; while a port is, its audio ports are closed.
SYNTH_LEFT="Zelbrin:left"
synth_feeds_playback() {
    jack_connections_of "$SYNTH_LEFT" | grep -qx 'system:playback_1'
}
synth_closed() {
    local ports
    ports=$($JACK_LSP 2>/dev/null) && ! grep -qx "$SYNTH_LEFT" <<<"$ports"
}
wait_until 30 synth_closed || fail "the built-in synthesizer still plays to the JACK server while a port is chosen: $($JACK_LSP | tr '\n' ' ')"
stop_pids 150 "$E2E_JACKD_PID"
# peer-a runs on without a server, as jack_midi_dump does: it is ended before a new one
# takes its name (a live client of a server that has gone still waits on that name's
# semaphore and takes the new client's wake-ups).
stop_pids 50 "${PEER_PIDS[peer-a]}"
expect_one_box 10 "the JACK server stopped under the chosen port"
dismiss_box
restart_jack
start_peer peer-a
wait_for_app 30 "the connection to peer-a on the new server" program_feeds peer-a ||
    fail "peer-a on the new server was not opened again"
# A connection alone may be an open that gave up on a busy server: the row shows chosen
# once an open succeeded.
wait_for_app 30 "peer-a's row chosen again on the new server" list_row_chosen 2 ||
    fail "peer-a's row does not show chosen on the new server"
wait_for_app 30 "the keyboard focus" main_window_has_focus || fail "the main window did not get the keyboard back"
play_q_at peer-a 1
click_row 1
wait_for_app 30 "the synthesizer's sound on the new server" synth_feeds_playback ||
    fail "the built-in synthesizer's sound did not come back to the new server: $($JACK_LSP -c | tr '\n' ' ')"

exit_app
check_app_log
echo "PASS: peer-a joined the list $joined_ms ms after the server listed it; the choice stayed through a port coming and going; one box when it went, reopened without one when it came back, also after a server restart; the synthesizer's sound back on the new server"
