# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that run Windows programs under Wine: a prefix in $WORK and an
# Xvfb display of the test's own, both gone on every way out, and the look-ups of the
# program's windows. Needs RUN (the Wine launcher) and WORK; sets WINEPREFIX, DISPLAY.
# Start the program in the background with its pid in app_pid, then call
# wait_for_main_window.

fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/app.log" ] && cat "$WORK/app.log" >&2
    exit 1
}
# wait_for <quarter seconds> <command...>
wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

xvfb_pid=
app_pid=
export WINEPREFIX="$WORK/prefix"
export ZELBRIN_WINE_BARE=1
WINESERVER=/usr/lib/wine/wineserver64
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    "$WINESERVER" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$WORK/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 40 test -s "$WORK/display" || fail "Xvfb gave no display"
export DISPLAY=":$(head -n 1 "$WORK/display")"

# The program's message boxes are titled as the program; its main window has its own.
boxes() { xdotool search --onlyvisible --name '^Zelbrin$' 2>/dev/null || true; }
box_up() { [ -n "$(boxes)" ]; }
main_window() { (xdotool search --onlyvisible --name '^MIDI Zelbrin by Orvad$' 2>/dev/null || true) | head -n 1; }
# Closes the message boxes up now, each with Enter on it; counts them in CLOSED.
CLOSED=0
close_boxes() {
    local box
    while box=$(boxes | tail -n 1) && [ -n "$box" ]; do
        xdotool windowfocus --sync "$box" key --window "$box" Return
        wait_for 20 sh -c "! xdotool search --onlyvisible --name '^Zelbrin\$' 2>/dev/null | grep -qx '$box'" ||
            fail "a box did not close with Enter"
        CLOSED=$((CLOSED + 1))
        sleep 0.3
    done
}
# Start-up of the program app_pid: the first Wine start makes the prefix; boxes come
# before the window shows, each closed with Enter. Sets WINDOW, the main window's id.
wait_for_main_window() {
    WINDOW=
    for _ in $(seq 240); do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended during start-up"
        close_boxes
        WINDOW=$(main_window)
        [ -n "$WINDOW" ] && [ -z "$(boxes)" ] && break
        sleep 0.25
    done
    [ -n "$WINDOW" ] || fail "the main window did not show"
}
