# Sourced by the end-to-end tests: a JACK dummy server and an Xvfb display of the test's
# own (unique names, so tests run in parallel), stopped on every way out of the script.
# Needs: WORK (a scratch folder); E2E_JACKD_FLAGS for jackd (default: a synchronous
# server without real-time scheduling, see start_jack; the benches pass their own).
# Sets: JACK_DEFAULT_SERVER, DISPLAY, XDG_RUNTIME_DIR.
# Start the program with start_app (its output goes to $WORK/app.log) and call
# check_app_log before passing.

E2E_PIDS=()
E2E_JACKD_PID=""
# Stops $@ with SIGTERM, waiting up to $1 tenths of a second before a SIGKILL.
stop_pids() {
    local tenths=$1 pid
    shift
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        for _ in $(seq "$tenths"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
}
# The clients first, then the JACK server: a jackd that is killed instead of stopped
# keeps its slot in jack2's table of servers for good.
e2e_cleanup() {
    local others=() pid
    for pid in "${E2E_PIDS[@]}"; do [ "$pid" = "$E2E_JACKD_PID" ] || others+=("$pid"); done
    [ ${#others[@]} -gt 0 ] && stop_pids 50 "${others[@]}"
    [ -n "$E2E_JACKD_PID" ] && stop_pids 150 "$E2E_JACKD_PID"
    return 0
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    local log
    # The screen as the failure left it, for the windows and boxes a log does not show.
    if [ -n "${DISPLAY:-}" ] && import -window root "$WORK/failure.png" 2>/dev/null; then
        echo "--- the screen: $WORK/failure.png" >&2
    fi
    for log in "$WORK"/app.log "$WORK"/xvfb.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"), last lines:" >&2; tail -n 15 "$log" >&2; }
    done
    # A loaded machine's server log is mostly xruns: counted, and the other lines shown.
    if [ -s "$WORK/jackd.log" ]; then
        echo "--- jackd.log: $(grep -c 'XRun' "$WORK/jackd.log") xrun lines; the last others:" >&2
        grep -v 'XRun' "$WORK/jackd.log" | tail -n 15 >&2
    fi
    exit 1
}

# Each Qt message of the program starts with its type ("qt.warning: ..."), so a warning
# is told from any other line of its output.
APP_MESSAGE_PATTERN='qt.%{type}: %{if-category}%{category}: %{endif}%{message}'

# Fails when the program printed a Qt warning, critical or fatal message, or a FluidSynth
# warning or error, into $WORK/app.log.
check_app_log() {
    local found
    found=$(grep -E '^qt\.(warning|critical|fatal): |^fluidsynth: (warning|error|panic): ' "$WORK/app.log" || true)
    [ -z "$found" ] || fail "the program printed warnings:
$found"
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Frees the slots of our own test servers (zelbrin-*) that died without stopping: a
# server started under a dead one's name and stopped cleanly gives its slot back.
reclaim_dead_jack_slots() {
    local name pid
    for name in $(strings /dev/shm/jack-shm-registry 2>/dev/null | sed -n 's/^jack-[0-9]*:\(zelbrin-[^:]*\):$/\1/p'); do
        [ "$(jack_wait -s "$name" -c 2>/dev/null)" = "running" ] && continue
        jackd --no-realtime -n "$name" -d dummy >/dev/null 2>&1 &
        pid=$!
        wait_for 30 sh -c "[ \"\$(jack_wait -s '$name' -c 2>/dev/null)\" = running ]" || true
        stop_pids 100 "$pid"
        wait "$pid" 2>/dev/null || true
    done
}

# jack2 keeps its servers in a table of a few slots in /dev/shm; with every slot taken
# (by tests running beside us, or by servers that were killed, whose slots stay taken)
# jackd refuses to start, and we wait for a slot to come free.
# A test's server is synchronous: on a loaded machine a client is often late (the log
# fills with xruns while the clients start), and an asynchronous server then drops that
# cycle's MIDI between the program and the peer, which is no fault of the program's; a
# synchronous one waits for the late client instead, up to ten times the client timeout
# (2 s: a loaded machine's clients are late by milliseconds). The timeout is no longer
# since a synchronous server takes twelve times it to stop.
E2E_TEST_JACKD_FLAGS="--no-realtime --sync --timeout 200"
start_jack() {
    local deadline=$((SECONDS + 90)) pid
    export JACK_DEFAULT_SERVER="zelbrin-e2e-$$-$RANDOM"
    while [ $SECONDS -lt $deadline ]; do
        # shellcheck disable=SC2086
        jackd ${E2E_JACKD_FLAGS-$E2E_TEST_JACKD_FLAGS} -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 \
            >"$WORK/jackd.log" 2>&1 &
        pid=$!
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            if [ "$(jack_wait -c 2>/dev/null)" = "running" ]; then
                E2E_PIDS+=("$pid")
                E2E_JACKD_PID=$pid
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        grep -q "Too many servers" "$WORK/jackd.log" || break
        reclaim_dead_jack_slots
        sleep 1
    done
    cat "$WORK/jackd.log" >&2
    fail "jackd did not start"
}

start_servers() {
    export XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"

    start_jack
    # Xvfb picks a free display itself and tells us which.
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local number=""
    read -r -t 10 number <&"$displayfd" || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$number"
}

# jack_midi_dump as the peer, its output in $WORK/dump.log. A client may be refused
# while a busy server still settles; it is tried again then.
start_dump() {
    local attempt dump_pid
    for attempt in 1 2 3 4 5; do
        jack_midi_dump >"$WORK/dump.log" 2>&1 &
        dump_pid=$!
        E2E_PIDS+=("$dump_pid")
        wait_for 30 sh -c 'jack_lsp | grep -q "^midi-monitor:input$"' && return 0
        kill "$dump_pid" 2>/dev/null || true
        sleep 0.5
    done
    cat "$WORK/dump.log" >&2
    fail "jack_midi_dump has no input port"
}

# Prints the id of the first visible window titled exactly $1, waiting up to 30 s for it.
wait_for_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window \"$1\" within 30 s"
}

# Sets CLIENT_X and CLIENT_Y, the screen place of the main window's client area (776 x
# 376 below the menu bar), from the window id $1; fails on another size.
find_client_area() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local menu=$((HEIGHT - 376))
    [ "$WIDTH" -eq 776 ] && [ "$menu" -gt 0 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"
    CLIENT_X=$X
    CLIENT_Y=$((Y + menu))
}

# The MIDI messages jack_midi_dump received so far, one a line: "90 35 7f".
received_messages() {
    awk '/^ *[0-9]+: /{ line=""; for (i = 2; i <= NF && $i ~ /^[0-9a-f][0-9a-f]$/; i++) line = line (line ? " " : "") $i; print line }' "$WORK/dump.log"
}

# Clicks the device list's entries after the mapper and the synthesizer until one makes
# jack_midi_dump receive start-up's program change; sets CHOSEN_ROW to it. List1 is at
# (224, 16) in the client area, its entries 13 pixels apart after a 1-pixel frame.
choose_dump_device() {
    local row
    CHOSEN_ROW=""
    for row in 2 3 4 5 6 7; do
        xdotool mousemove $((CLIENT_X + 300)) $((CLIENT_Y + 16 + 1 + 13 * row + 6)) click 1
        if wait_for 20 sh -c "grep -q 'c0 00' '$WORK/dump.log'"; then
            CHOSEN_ROW=$row
            return 0
        fi
    done
    fail "no entry of the device list reached jack_midi_dump"
}

# Starts the program $1 with its output, each Qt message tagged with its type, in
# $WORK/app.log; sets APP_PID and WINDOW (the main window's id, once it shows).
start_app() {
    QT_MESSAGE_PATTERN="$APP_MESSAGE_PATTERN" "$1" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    WINDOW=$(wait_for_window 'MIDI Zelbrin by Orvad')
}
