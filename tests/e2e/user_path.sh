#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a new user meets in the first minute, on the real program under Xvfb, started on
# jack_midi_dump's port with --device: the first keys typed while the device list holds
# the focus, the box that tells of a port gone closed from the keyboard, Alt+X inside
# that box, and Esc under a playing demo. The peer's dump is the judge: what it
# received against what the user did.
#   user_path.sh <zelbrin binary> <scratch folder> <case>
#     first-key-z, first-key-m, first-key-q, first-key-left
#                     that key typed first (Z and M begin the names of two other
#                     entries), then Q: the port keeps the focus's first key from
#                     changing the device, and Q sounds on it
#     box-return, box-space, box-escape
#                     the port goes (its peer quits) while the device list has the
#                     focus; the box that says so is closed with that key; the peer
#                     comes back and is opened again with its instrument
#     alt-x-box       Alt+X while that box is up ends the program within a second
#     esc-demo        Esc while the Polka plays stops it; the list's instrument goes
#                     back to the port
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
CASE=$3
rm -rf "$WORK" && mkdir -p "$WORK"
start_servers
start_dump

# The program's X focus, as a window manager gives it to a new window, without a click
# (a click on the piano would take the focus from the device list).
give_window_the_keyboard() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
    wait_for_app 30 "the keyboard focus on the main window" main_window_has_focus ||
        fail "the main window ($WINDOW) did not get the keyboard within 30 s"
}

start_app "$APP" --device monitor
find_client_area "$WINDOW"
wait_for_app 60 "the connection to midi-monitor:input" program_feeds_dump ||
    fail "the program did not connect to midi-monitor:input within 60 s of its window"
wait_for_app 60 "the start-up's program change" grep -q 'c0 00' "$WORK/dump.log" ||
    fail "jack_midi_dump received no program change within 60 s; it received: $(received_messages | tr '\n' '|')"
give_window_the_keyboard

# The received messages once the program has ended, compared with $1.
expect_received() {
    local received
    received=$(received_messages)
    [ "$received" = "$1" ] || fail "the port received:
$received
instead of:
$1"
    RESULT="received: $(tr '\n' '|' <<<"$received")"
}

case "$CASE" in
    first-key-*)
        key=${CASE#first-key-}
        [ "$key" = left ] && key=Left
        xdotool key "$key"
        sleep 0.3
        xdotool key q
        wait_until 30 sh -c "grep -q '90 35 00' '$WORK/dump.log'" ||
            fail "Q typed after '$key' did not sound on the port; it received: $(received_messages | tr '\n' '|')"
        program_feeds_dump || fail "'$key' typed first disconnected the port"
        exit_app
        expect_received $'b0 00 00\nc0 00\n90 35 7f\n90 35 00'
        ;;
    box-return | box-space | box-escape)
        case "$CASE" in box-return) key=Return ;; box-space) key=space ;; *) key=Escape ;; esac
        kill "$DUMP_PID"
        wait_until 30 message_box_shown || fail "no box told that the port has gone"
        dismiss_box "$key"
        give_window_the_keyboard
        sleep 0.5
        start_dump
        wait_until 30 program_feeds_dump || fail "the port that came back was not opened again (box closed with $key)"
        wait_until 30 sh -c "grep -q 'c0 00' '$WORK/dump.log'" ||
            fail "the port that came back got no instrument; it received: $(received_messages | tr '\n' '|')"
        message_box_shown && fail "a box showed after the port came back"
        exit_app
        expect_received $'b0 00 00\nc0 00'
        ;;
    alt-x-box)
        kill "$DUMP_PID"
        wait_until 30 message_box_shown || fail "no box told that the port has gone"
        box=$(shown_windows Zelbrin | head -1)
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        since=$(date +%s%N)
        xdotool key alt+x
        wait_for_end "$since"
        [ "$END_MS" -le 1000 ] || fail "the exit took $END_MS ms"
        RESULT="ended $END_MS ms after Alt+X inside the box"
        ;;
    esc-demo)
        open_demo_menu
        xdotool key p
        wait_until 60 sh -c "[ \$(grep -c ' 7f' '$WORK/dump.log') -ge 6 ]" || fail "the Polka did not play"
        xdotool key Escape
        # The stop takes effect at the step's next pump, the list's instrument goes
        # back, and then nothing more sounds.
        wait_until 30 sh -c "[ \$(grep -c 'c0 00' '$WORK/dump.log') -ge 2 ]" ||
            fail "Esc did not end the demo with the list's instrument; received: $(received_messages | tr '\n' '|')"
        ons=$(grep -c ' 7f' "$WORK/dump.log")
        sleep 1
        [ "$(grep -c ' 7f' "$WORK/dump.log")" -eq "$ons" ] || fail "notes went on sounding after Esc"
        exit_app
        received=$(received_messages)
        tail -2 <<<"$received" | tr '\n' '|' | grep -qx 'b0 00 00|c0 00|' ||
            fail "the port did not end on the list's instrument: $(tr '\n' '|' <<<"$received")"
        left=$(awk '$1 == "90" { if ($3 == "00") delete on[$2]; else on[$2] = 1 } END { for (n in on) print n }' <<<"$received")
        [ -z "$left" ] || fail "notes left sounding: $left"
        RESULT="stopped after $ons note-ons; ended on the list's instrument"
        ;;
    *) fail "unknown case $CASE" ;;
esac
check_app_log
echo "PASS: $CASE on $E2E_SERVER: $RESULT"
