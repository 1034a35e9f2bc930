#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb on a JACK dummy server, played into jack_midi_dump: the ways
# a user or the system ends it or takes the keyboard away while notes sound. Each case
# must leave no note sounding at the peer, and an exit must end the program with status
# 0 within one second.
#   exit_faults.sh <zelbrin binary> <scratch folder> <case> [wm_close binary]
# Cases:
#   held-key       a key held for 2 s auto-repeats: one note-on, one note-off
#   alt-x-held     Alt+X while a key is held
#   sigint-held    SIGINT (Ctrl+C in a terminal) while a key is held
#   sigterm-demo   SIGTERM while the Polka plays
#   focus-away     another window takes the keyboard while a key is held
#   close-box-in-a-box
#                  the main window's close box while a message box waits (the JACK
#                  server has shut down and a key was pressed)
#   signal-<HUP|INT|TERM>-<held|demo>[-ignored]
#                  that signal while a key is held or the Polka plays; with -ignored the
#                  program was started with it ignored (nohup's SIGHUP): it plays on, the
#                  held note still sounding, until another signal ends it
#   alt-x-stalled-demo
#                  Alt+X while the Polka plays on a JACK server that has stalled
#                  (SIGSTOP): the note-offs of the exit cannot reach the peer then, and
#                  the notes left sounding are reported rather than failed
set -euo pipefail
APP=$1
WORK=$2
CASE=$3
WM_CLOSE=${4:-}
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
rm -rf "$WORK" && mkdir -p "$WORK"
if [[ "$CASE" == signal-* ]]; then
    IFS=- read -r _ SIGNAL MOMENT IGNORED <<<"$CASE"
    [ -n "$IGNORED" ] && export E2E_IGNORED_SIGNALS=$SIGNAL
fi
start_servers
start_dump
start_app "$APP"
find_client_area "$WINDOW"
choose_dump_device

# The notes that got a note-on at the peer and no note-off after it, as hex note numbers.
notes_left_sounding() {
    received_messages | awk '$1 == "90" { if ($3 == "00") delete on[$2]; else on[$2] = 1 }
                             END { for (n in on) print n }' | sort | tr '\n' ' '
}
count_of() { received_messages | grep -c "^$1\$" || true; }

# The key R (white key 3, note 59 = 0x3b), held down by XTest until released.
hold_r() {
    xdotool keydown r
    wait_for 20 sh -c "grep -q '90 3b 7f' '$WORK/dump.log'" || fail "the held key did not sound"
}

case "$CASE" in
    held-key)
        xdotool keydown r
        sleep 2
        xdotool keyup r
        wait_for 20 sh -c "grep -q '90 3b 00' '$WORK/dump.log'" || fail "the released key did not end"
        sleep 0.3
        ons=$(count_of '90 3b 7f')
        offs=$(count_of '90 3b 00')
        [ "$ons" -eq 1 ] && [ "$offs" -eq 1 ] || fail "a key held 2 s gave $ons note-ons and $offs note-offs"
        xdotool key alt+x
        wait_for_end "$(date +%s%N)"
        RESULT="1 note-on and 1 note-off"
        ;;
    alt-x-held | sigint-held)
        hold_r
        since=$(date +%s%N)
        if [ "$CASE" = alt-x-held ]; then xdotool key alt+x; else kill -INT "$APP_PID"; fi
        wait_for_end "$since"
        xdotool keyup r
        RESULT="ended in $END_MS ms"
        [ "$END_MS" -le 1000 ] || fail "the exit took $END_MS ms"
        ;;
    sigterm-demo)
        open_demo_menu
        xdotool key p
        # Well into the tune: 20 note-ons.
        wait_for 200 sh -c "[ \$(grep -c ' 7f ' '$WORK/dump.log') -ge 20 ]" || fail "the Polka did not play"
        since=$(date +%s%N)
        kill -TERM "$APP_PID"
        wait_for_end "$since"
        RESULT="ended in $END_MS ms after $(received_messages | grep -c ' 7f$') note-ons"
        [ "$END_MS" -le 1000 ] || fail "the exit took $END_MS ms"
        ;;
    focus-away)
        hold_r
        xmessage -title zelbrin-other -geometry 200x80+600+600 "another window" &
        E2E_PIDS+=($!)
        wait_until 30 sh -c "[ -n \"\$(xwininfo -root -children | grep '\"zelbrin-other\"')\" ]" ||
            fail "the other window did not show"
        other=$(shown_windows zelbrin-other | sed -n 1p)
        xdotool windowfocus --sync "$other"
        wait_for 30 sh -c "grep -q '90 3b 00' '$WORK/dump.log'" ||
            fail "the held note went on sounding after the keyboard went to another window"
        xdotool keyup r
        xdotool windowfocus --sync "$WINDOW"
        wait_for 30 sh -c "[ \$(xdotool getwindowfocus) = $WINDOW ]" || fail "the window did not get the keyboard back"
        xdotool key r
        wait_for 20 sh -c "[ \$(grep -c '90 3b 7f' '$WORK/dump.log') -eq 2 ]" || fail "the key did not sound again"
        wait_for 20 sh -c "[ \$(grep -c '90 3b 00' '$WORK/dump.log') -eq 2 ]" || fail "the key did not end again"
        xdotool key alt+x
        wait_for_end "$(date +%s%N)"
        RESULT="note-off when the keyboard left, the key played again after"
        ;;
    close-box-in-a-box)
        kill -TERM "$E2E_JACKD_PID"
        wait_for 50 sh -c "! kill -0 $E2E_JACKD_PID" || fail "jackd did not stop"
        xdotool key q
        wait_until 30 message_box_shown || fail "the key press on a stopped server showed no box"
        since=$(date +%s%N)
        "$WM_CLOSE" "$WINDOW"
        wait_for_end "$since"
        RESULT="a message box was up; ended in $END_MS ms"
        [ "$END_MS" -le 1000 ] || fail "the exit took $END_MS ms"
        ;;
    signal-*)
        case "$MOMENT" in
            held) hold_r ;;
            demo)
                open_demo_menu
                xdotool key p
                wait_for 200 sh -c "[ \$(grep -c ' 7f ' '$WORK/dump.log') -ge 10 ]" || fail "the Polka did not play"
                ;;
            *) fail "unknown moment $MOMENT" ;;
        esac
        kill -"$SIGNAL" "$APP_PID"
        if [ -n "$IGNORED" ]; then
            sleep 1
            kill -0 "$APP_PID" 2>/dev/null || fail "SIG$SIGNAL, ignored at the start, ended the program"
            if [ "$MOMENT" = held ] && grep -q '90 3b 00' "$WORK/dump.log"; then
                fail "SIG$SIGNAL, ignored at the start, ended the held note"
            fi
            ender=TERM
            [ "$SIGNAL" = TERM ] && ender=INT
            since=$(date +%s%N)
            kill -"$ender" "$APP_PID"
            RESULT="SIG$SIGNAL ignored for 1 s, then SIG$ender"
        else
            since=$(date +%s%N)
            RESULT="SIG$SIGNAL"
        fi
        wait_for_end "$since"
        [ "$MOMENT" = held ] && xdotool keyup r
        RESULT="$RESULT ended it in $END_MS ms"
        [ "$END_MS" -le 1000 ] || fail "the exit took $END_MS ms"
        ;;
    alt-x-stalled-demo)
        open_demo_menu
        xdotool key p
        # Stopped at the Polka's first note (F4, 0x41), so that the key waits for the end
        # of a short step: a demo takes keys between its notes, here after at most three
        # eighths (562 ms at the Polka's tempo), and its exit then has a second.
        for _ in $(seq 3000); do
            grep -q '90 41 7f' "$WORK/dump.log" && break
            sleep 0.01
        done
        grep -q '90 41 7f' "$WORK/dump.log" || fail "the Polka did not play"
        kill -STOP "$E2E_JACKD_PID"
        since=$(date +%s%N)
        xdotool key alt+x
        wait_for_end "$since"
        kill -CONT "$E2E_JACKD_PID"
        RESULT="ended $END_MS ms after Alt+X, the sounding note's end included, with status 0"
        [ "$END_MS" -le 1562 ] || fail "the exit took $END_MS ms"
        # The clients the program could not close are the server's to drop once it runs
        # again, one client time-out after another.
        LEFT_SOUNDING_EXPECTED="the server stalled before the exit's note-offs"
        ;;
    *) fail "unknown case $CASE" ;;
esac

sleep 0.3
left=$(notes_left_sounding)
if [ -n "${LEFT_SOUNDING_EXPECTED:-}" ]; then
    check_app_log
    echo "PASS: $CASE: $RESULT; notes left sounding at the peer: ${left:-none} ($LEFT_SOUNDING_EXPECTED)"
    exit 0
fi
[ -z "$left" ] || fail "notes left sounding at the peer: $left (received: $(received_messages | tr '\n' '|'))"
check_app_log
echo "PASS: $CASE: $RESULT; no note left sounding"
