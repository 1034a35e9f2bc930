#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The display check on an X server that resets when its last client leaves (Xvfb's
# default, as xvfb-run starts it): the check's connection must stay open until Qt has
# connected, or Qt's connection meets the reset and the program aborts (18 of 20 starts
# on one loaded core). Xvfb's audit log shows the order of the connections; the program
# must then show a window and end with status 0 on SIGTERM.
#   resetting_display.sh <zelbrin binary> <scratch folder>
set -euo pipefail
APP=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"
PIDS=()
trap 'for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$WORK/xvfb.log" "$WORK/app.log"; do [ -s "$log" ] && { echo "--- $log:" >&2; tail -n 20 "$log" >&2; }; done
    exit 1
}

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -audit 4 -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
read -r -t 60 number <&"$displayfd" || fail "Xvfb did not start within 60 s"

env -u WAYLAND_DISPLAY DISPLAY=":$number" XDG_RUNTIME_DIR="$WORK/runtime" JACK_DEFAULT_SERVER="zelbrin-none-$$" \
    JACK_NO_START_SERVER=1 "$APP" >"$WORK/app.log" 2>&1 &
app=$!
PIDS+=("$app")

# The program's connections in the order the server saw them, from the audit log alone:
# an X client of the test's own could make the server reset under the program's feet.
connections() {
    awk -v pid="$app" '
        /client [0-9]+ connected/ && $0 ~ "pid=" pid " " { match($0, /client [0-9]+/); c = substr($0, RSTART + 7, RLENGTH - 7); mine[c] = 1; print "connected " c }
        /client [0-9]+ disconnected/ { match($0, /client [0-9]+/); c = substr($0, RSTART + 7, RLENGTH - 7); if (c in mine) { print "left " c; delete mine[c] } }' "$WORK/xvfb.log"
}
for _ in $(seq 300); do
    [ "$(connections | grep -c '^connected')" -ge 2 ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
events=$(connections)
first=$(awk '$1 == "connected" { print $2; exit }' <<<"$events")
[ -n "$first" ] || fail "the audit log shows no connection of the program"
# The first connection (the check's) may leave only after the second (Qt's) has come.
order=$(awk -v first="$first" '$1 == "connected" && $2 != first { print "second came"; exit }
                               $1 == "left" && $2 == first { print "first left"; exit }' <<<"$events")
[ "$order" = "second came" ] || fail "the display check's connection left before Qt's came: $(tr '\n' ';' <<<"$events")"

# Qt holds its connection now: the program shows its main window, or a start-up box
# (this machine may have no sound server for the synthesizer), both titled by it.
shown=""
for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || break
    shown=$(DISPLAY=":$number" xwininfo -root -tree 2>/dev/null | grep -E '"(MIDI Zelbrin by Orvad|Zelbrin)": \(' || true)
    [ -n "$shown" ] && break
    sleep 0.1
done
[ -n "$shown" ] || fail "the program showed no window (it ended: $(kill -0 "$app" 2>/dev/null && echo no || echo yes))"
kill "$app"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status after SIGTERM"
echo "PASS: the program's connections: $(tr '\n' ';' <<<"$events")"
