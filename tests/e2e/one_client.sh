#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's names at a JACK dummy server under Xvfb, as jack_lsp shows them:
# its MIDI ports are Zelbrin:in and Zelbrin:out, of one client, whatever device is
# chosen, and Zelbrin:out is connected to the chosen JACK port alone (to nothing while the
# built-in synthesizer is chosen): at start-up, after device switches and after each of a
# number of server restarts, where the chosen port is reconnected with its instrument.
# The built-in synthesizer, which plays through JACK here (no other sound server runs),
# adds Zelbrin:left and Zelbrin:right to that client, connected to the server's
# playback ports, while it is chosen; a few seconds after a port is chosen they are gone.
#   one_client.sh <zelbrin binary> <scratch folder> <device|list> [restarts]
#     device: started with --device on one jack_midi_dump's port, then switched to another
#     list:   started on the synthesizer, then switched to a port, back and to it again
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
CASE=$3
RESTARTS=${4:-3}
rm -rf "$WORK" && mkdir -p "$WORK"
[ -e /dev/snd/seq ] && fail "the host's ALSA sequencer ports (/dev/snd/seq) would come before the JACK ports in the device list"
start_servers

# The server lists its ports in the order they came: peer-b is row 2 of the device list,
# midi-monitor row 3 (below the rows the list shows).
start_peers() {
    start_peer peer-b
    start_peer midi-monitor
}

# The program's ports, those of any client named Zelbrin or Zelbrin-NN, or of any other
# client whose name begins with Zelbrin, one a line.
program_ports() {
    $JACK_LSP 2>/dev/null | grep -E '^Zelbrin' | sort
}
MIDI_PORTS=$'Zelbrin:in\nZelbrin:out'
SYNTH_PORTS=$'Zelbrin:in\nZelbrin:left\nZelbrin:out\nZelbrin:right'
# Whether the program's ports are those of $3 (MIDI_PORTS by default), with Zelbrin:out
# connected to $1 alone (nothing for an empty $1), and the synthesizer's, when they are
# there, each to its playback port.
names_hold() {
    [ "$(program_ports)" = "${3:-$MIDI_PORTS}" ] &&
        [ "$(jack_connections_of Zelbrin:out | sort)" = "$1" ] || return 1
    [ "${3:-$MIDI_PORTS}" = "$MIDI_PORTS" ] ||
        { [ "$(jack_connections_of Zelbrin:left)" = system:playback_1 ] &&
            [ "$(jack_connections_of Zelbrin:right)" = system:playback_2 ]; }
}
# Waits for the names to hold with Zelbrin:out connected to $1 ($2 says when), the ports
# those of $3 (MIDI_PORTS by default).
expect_names() {
    local expected=${3:-$MIDI_PORTS}
    wait_for_app 30 "$(tr '\n' ' ' <<<"$expected")with Zelbrin:out connected to '${1:-nothing}' ($2)" names_hold "$1" "$2" "$expected" ||
        fail "$2: the program's ports are [$(program_ports | tr '\n' ' ')], Zelbrin:out connected to [$(jack_connections_of Zelbrin:out | tr '\n' ' ')], Zelbrin:left to [$(jack_connections_of Zelbrin:left | tr '\n' ' ')], expected [$(tr '\n' ' ' <<<"$expected")] with Zelbrin:out connected to [${1:-nothing}]"
}
# Waits for peer $1 to receive the list's instrument (program 0), then clicks key 31
# ("[", a white key at x 584..617 below the reach of any black key) and waits for its
# note-off there.
expect_plays_at() {
    wait_for_app 30 "the instrument at $1 ($2)" grep -q 'c0 00' "$WORK/$1.log" ||
        fail "$2: $1 got no program change: $(tr '\n' '|' <"$WORK/$1.log")"
    xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) click 1
    wait_for_app 30 "key 31's note-off at $1 ($2)" grep -q '90 54 00' "$WORK/$1.log" ||
        fail "$2: key 31 did not reach $1: $(tr '\n' '|' <"$WORK/$1.log")"
}

start_peers
case "$CASE" in
    device)
        start_app "$APP" --device peer-b
        find_client_area "$WINDOW"
        expect_names peer-b:input "started on peer-b:input"
        expect_plays_at peer-b "started on peer-b:input"
        # The mouse wheel scrolls the list by its one hidden row: row 3 then shows where
        # row 2 did.
        xdotool mousemove $((CLIENT_X + LIST_LEFT + 76)) $((CLIENT_Y + LIST_TOP + 20)) click 5
        sleep 0.5
        click_row 2
        expect_names midi-monitor:input "switched to midi-monitor:input"
        expect_plays_at midi-monitor "switched to midi-monitor:input"
        CHOSEN=midi-monitor
        ;;
    list)
        start_app "$APP"
        find_client_area "$WINDOW"
        wait_for_app 60 "the device list's entries" list_row_painted 2 || fail "the device list showed no row 2"
        expect_names "" "started on the synthesizer" "$SYNTH_PORTS"
        click_row 2
        expect_names peer-b:input "switched to peer-b:input"
        expect_plays_at peer-b "switched to peer-b:input"
        click_row 1
        expect_names "" "switched back to the synthesizer" "$SYNTH_PORTS"
        click_row 2
        expect_names peer-b:input "switched to peer-b:input again"
        CHOSEN=peer-b
        ;;
    *) fail "unknown case $CASE" ;;
esac

for restart in $(seq "$RESTARTS"); do
    stop_pids 150 "$E2E_JACKD_PID"
    # The peers run on without a server, as jack_midi_dump does: they end before a new one
    # takes its name.
    stop_pids 50 "${PEER_PIDS[peer-b]}" "${PEER_PIDS[midi-monitor]}"
    expect_one_box 10 "the JACK server stopped under the chosen port (restart $restart)"
    dismiss_box
    restart_jack
    start_peers
    expect_names "$CHOSEN:input" "after server restart $restart"
    expect_plays_at "$CHOSEN" "after server restart $restart"
done

exit_app
check_app_log
echo "PASS: Zelbrin:in and Zelbrin:out of one client, Zelbrin:out connected to the chosen port alone, at start-up ($CASE), after the switches and after $RESTARTS server restarts"
