# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end tests: a JACK dummy server, or with E2E_SERVER=pipewire a
# headless PipeWire session (see start_pipewire), and an Xvfb display of the test's own
# (unique names, so tests run in parallel), stopped on every way out of the script.
# Needs: WORK (a scratch folder); E2E_JACKD_FLAGS for jackd (default: a synchronous
# server without real-time scheduling, see start_jack; the benches pass their own);
# E2E_DUMMY_FLAGS, more arguments for the dummy driver (default: none).
# Sets: JACK_DEFAULT_SERVER (jackd) or DBUS_SESSION_BUS_ADDRESS (PipeWire), DISPLAY,
# XDG_RUNTIME_DIR, and E2E_JACK_RUN, the command prefix a JACK client needs to reach the
# test's server (nothing for jackd, pw-jack for PipeWire).
# Start the program with start_app (its output goes to $WORK/app.log) and call
# check_app_log before passing. Each step waits for what shows it done (a port listed,
# a connection made, a window shown, its pixels painted, the keyboard focus), within
# bounds meant for a slow and loaded machine, and a failure names what it waited for
# and what it saw.

# jack2 names a client's socket in /dev/shm by the client's name and the user alone,
# whatever its server: two clients of one name, opened at the same moment on two
# servers of one user, break each other's opening (the program's "Zelbrin" against a
# fault test of another build beside us on the machine: "Cannot connect to client name
# = Zelbrin" in the server's log, and the program finds the port gone). So a test calls
# run_with_own_shm first, with its arguments: the script starts again in a mount
# namespace with a /dev/shm of its own where the system allows one (as root, or in a
# user namespace), which also leaves no JACK files behind a test that was killed.
run_with_own_shm() {
    [ -n "${E2E_OWN_SHM:-}" ] && return 0
    local flags=(--mount --propagation private)
    [ "$(id -u)" -eq 0 ] || flags+=(--user --map-root-user)
    if unshare "${flags[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm' 2>/dev/null; then
        export E2E_OWN_SHM=1
        # shellcheck disable=SC2016  # $0 and $@ are the inner shell's
        exec unshare "${flags[@]}" bash -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
    fi
    echo "note: /dev/shm is shared with the machine's other JACK users (unshare refused a namespace of the test's own)" >&2
}

# The program speaks English, whatever the machine's language, unless a test asks for
# another (language.sh).
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES

E2E_PIDS=()
E2E_JACKD_PID=""
# PipeWire's session, in the order started: stopped after every other process, last first.
E2E_SESSION_PIDS=()
E2E_SERVER=${E2E_SERVER:-jack}
E2E_JACK_RUN=()

# The JACK tools the tests look at and wire the server with, each a short-lived client,
# given up on after 10 s: libjack now and then hangs such a client in its own close (a
# notice of another client coming or going reaches it just then), and one hung query
# must not hold a test for good. A step that polls asks again.
JACK_LSP="timeout -s KILL 10 jack_lsp"
JACK_WAIT="timeout -s KILL 10 jack_wait"
JACK_CONNECT="timeout -s KILL 10 jack_connect"
JACK_DISCONNECT="timeout -s KILL 10 jack_disconnect"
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
# keeps its slot in jack2's table of servers for good. PipeWire's session goes last, its
# last-started part first, so that no part outlives what it serves.
e2e_cleanup() {
    local others=() pid i
    for pid in "${E2E_PIDS[@]}"; do [ "$pid" = "$E2E_JACKD_PID" ] || others+=("$pid"); done
    [ ${#others[@]} -gt 0 ] && stop_pids 50 "${others[@]}"
    # A server a test stalled (SIGSTOP) takes no SIGTERM until it runs again.
    [ -n "$E2E_JACKD_PID" ] && { kill -CONT "$E2E_JACKD_PID" 2>/dev/null || true; }
    [ -n "$E2E_JACKD_PID" ] && stop_pids 150 "$E2E_JACKD_PID"
    for ((i = ${#E2E_SESSION_PIDS[@]} - 1; i >= 0; i--)); do stop_pids 50 "${E2E_SESSION_PIDS[i]}"; done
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
    for log in "$WORK"/app.log "$WORK"/xvfb.log "$WORK"/pipewire.log "$WORK"/wireplumber.log "$WORK"/pipewire-pulse.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"), last lines:" >&2; tail -n 15 "$log" >&2; }
    done
    # A loaded machine's server log is mostly xruns: counted, and the other lines shown.
    if [ -s "$WORK/jackd.log" ]; then
        echo "--- jackd.log: $(grep -c 'XRun' "$WORK/jackd.log") xrun lines; the last others:" >&2
        grep -v 'XRun' "$WORK/jackd.log" | tail -n 15 >&2
        local clashed
        clashed=$(sed -n 's/^Cannot connect to client name = \(.*\)$/\1/p' "$WORK/jackd.log" | sort -u | tr '\n' ' ')
        [ -z "$clashed" ] || echo "--- the server could not reach the new client(s) $clashed: a client of the same name opened at the same moment on another JACK server of this user (see run_with_own_shm)" >&2
    fi
    # A test that is expected to fail its last check (ctest's WILL_FAIL) tells a failure
    # before it by another status, so that a broken set-up is not taken for that check.
    exit "${E2E_FAIL_STATUS:-1}"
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

# Waits up to $1 seconds of wall-clock time, however slow each try is on a loaded
# machine, for the command that follows to succeed; the command may be a function.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Frees the slots of our own test servers (zelbrin-*) that died without stopping: a
# server started under a dead one's name and stopped cleanly gives its slot back.
reclaim_dead_jack_slots() {
    local name pid
    for name in $(strings /dev/shm/jack-shm-registry 2>/dev/null | sed -n 's/^jack-[0-9]*:\(zelbrin-[^:]*\):$/\1/p'); do
        [ "$($JACK_WAIT -s "$name" -c 2>/dev/null)" = "running" ] && continue
        jackd --no-realtime -n "$name" -d dummy >/dev/null 2>&1 &
        pid=$!
        wait_for 30 sh -c "[ \"\$($JACK_WAIT -s '$name' -c 2>/dev/null)\" = running ]" || true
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
    export JACK_DEFAULT_SERVER="zelbrin-e2e-$$-$RANDOM"
    launch_jack
}

# Starts the server again under the name start_jack gave it, once the one before has
# stopped (its output then follows the first run's in jackd.log).
restart_jack() {
    wait_until 30 sh -c "! kill -0 $E2E_JACKD_PID 2>/dev/null" || fail "the JACK server did not stop"
    launch_jack
}

launch_jack() {
    local deadline=$((SECONDS + 90)) pid
    while [ $SECONDS -lt $deadline ]; do
        # shellcheck disable=SC2086
        jackd ${E2E_JACKD_FLAGS-$E2E_TEST_JACKD_FLAGS} -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 ${E2E_DUMMY_FLAGS-} \
            >>"$WORK/jackd.log" 2>&1 &
        pid=$!
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            if [ "$($JACK_WAIT -c 2>/dev/null)" = "running" ]; then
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

    case "$E2E_SERVER" in
        jack) start_jack ;;
        pipewire) start_pipewire ;;
        *) fail "unknown E2E_SERVER '$E2E_SERVER' (jack or pipewire)" ;;
    esac
    start_xvfb
}

# A headless PipeWire session of the test's own, as a desktop runs it: a D-Bus session
# bus, pipewire, wireplumber (which makes the null sink auto_null when there is no sound
# card, as here) and pipewire-pulse, all under the test's XDG_RUNTIME_DIR, whose
# sockets (pipewire-0, pulse/native, bus) no other test shares. Its configuration and
# state (wireplumber's remembered volumes and defaults) are kept in $WORK as well, so
# that neither the machine's user files nor an earlier test change what a test sees.
# JACK clients reach it through pipewire-jack: pw-jack puts PipeWire's libjack first.
start_pipewire() {
    local runtime=$XDG_RUNTIME_DIR
    # A Unix socket's path holds 107 bytes; pulse/native is the longest of the session's.
    [ ${#runtime} -le 90 ] || fail "the runtime folder $runtime is too long for the session's socket paths (107 bytes)"
    unset JACK_DEFAULT_SERVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_SERVER PULSE_RUNTIME_PATH DBUS_SESSION_BUS_ADDRESS
    export XDG_CONFIG_HOME="$WORK/config" XDG_STATE_HOME="$WORK/state"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
    E2E_JACK_RUN=(pw-jack)
    JACK_LSP="timeout -s KILL 10 pw-jack jack_lsp"
    JACK_WAIT="timeout -s KILL 10 pw-jack jack_wait"
    JACK_CONNECT="timeout -s KILL 10 pw-jack jack_connect"
    JACK_DISCONNECT="timeout -s KILL 10 pw-jack jack_disconnect"

    dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$WORK/dbus.log" 2>&1 &
    E2E_SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
    wait_until 30 test -S "$runtime/bus" || fail "the D-Bus session bus did not start within 30 s: $(cat "$WORK/dbus.log")"

    pipewire >"$WORK/pipewire.log" 2>&1 &
    E2E_SESSION_PIDS+=($!)
    wait_until 30 test -S "$runtime/pipewire-0" || fail "pipewire did not open its socket within 30 s"
    wireplumber >"$WORK/wireplumber.log" 2>&1 &
    E2E_SESSION_PIDS+=($!)
    # pipewire-pulse makes runtime/pulse after finding it missing; another part of the
    # session making it in between fails the pulse server's start ("mkdir() ... failed:
    # File exists"), so it is made here first, as pipewire-pulse wants it.
    mkdir -p -m 700 "$runtime/pulse"
    pipewire-pulse >"$WORK/pipewire-pulse.log" 2>&1 &
    E2E_SESSION_PIDS+=($!)
    local pid
    for pid in "${E2E_SESSION_PIDS[@]}"; do
        kill -0 "$pid" 2>/dev/null || fail "a part of the PipeWire session ended at its start (pid $pid)"
    done
    # The session is ready once the pulse server lists the null sink: pipewire-pulse
    # answers, and wireplumber has made the sink a sound goes to.
    wait_until 30 sh -c "timeout -s KILL 10 pactl list short sinks | grep -q auto_null" ||
        fail "the PipeWire session offered no null sink auto_null within 30 s; sinks: $(timeout 10 pactl list short sinks 2>&1 | tr '\n' ' ')"
    wait_until 30 sh -c "$JACK_LSP >/dev/null" || fail "pipewire-jack reached no PipeWire within 30 s"
}

start_xvfb() {
    # Xvfb picks a free display itself and tells us which. It must not reset when its
    # last client leaves: the helpers' short clients (xwininfo, xdotool, import) come
    # and go, and a client connecting during a reset, the program at its start, is
    # refused ("could not connect to display"; a sixth of such connections on 2 cores).
    # Two servers started at the same moment (tests of other builds beside us) may pick
    # the same free display; the one that loses ends at once ("Server is already active
    # for display N") and is started again.
    local number="" attempt pid deadline
    for attempt in 1 2 3 4 5; do
        exec {displayfd}<> <(:)
        Xvfb -displayfd "$displayfd" -noreset -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        pid=$!
        deadline=$((SECONDS + 60))
        while [ -z "$number" ] && kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            read -r -t 1 number <&"$displayfd" || true
        done
        exec {displayfd}<&-
        if [ -n "$number" ]; then
            E2E_PIDS+=("$pid")
            export DISPLAY=":$number"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        grep -q "already active" "$WORK/xvfb.log" || break
        echo "note: Xvfb's display was taken by another server at the same moment (attempt $attempt)" >&2
    done
    cat "$WORK/xvfb.log" >&2
    fail "Xvfb did not start within 60 s"
}

# jack_midi_dump as the peer, its output in $WORK/dump.log; sets DUMP_PID. A client may
# be refused while a busy server still settles; it is tried again then. On PipeWire the
# dump's client is told to show its input as it came: pipewire-jack otherwise hands its
# JACK clients a note-on of velocity 0 as a note-off (80 nn 40), a change of PipeWire's
# that is no message of the program's.
start_dump() {
    local attempt
    for attempt in 1 2 3 4 5; do
        PIPEWIRE_PROPS="{ jack.fix-midi-events = false }" "${E2E_JACK_RUN[@]}" jack_midi_dump >"$WORK/dump.log" 2>&1 &
        DUMP_PID=$!
        E2E_PIDS+=("$DUMP_PID")
        wait_until 10 sh -c "$JACK_LSP | grep -qx midi-monitor:input" && return 0
        kill "$DUMP_PID" 2>/dev/null || true
        sleep 0.5
    done
    cat "$WORK/dump.log" >&2
    fail "jack_midi_dump has no input port"
}

# The ids (decimal, as xdotool prints them) of the top-level windows titled exactly $1
# that are shown; with "menu" as $2 only override-redirect ones (Qt's popup menus),
# otherwise only the others. xwininfo rather than xdotool search, which misses popups.
shown_windows() {
    local id info
    for id in $(xwininfo -root -children 2>/dev/null |
        awk -v title="\"$1\":" '{ sub(/^ +/, "") } $1 ~ /^0x/ && index($0, title) == length($1) + 2 { print $1 }'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        if grep -q 'Override Redirect State: yes' <<<"$info"; then
            [ "${2:-}" = menu ] || continue
        else
            [ "${2:-}" = menu ] && continue
        fi
        echo $((id))
    done
}

# The titles of all shown top-level windows, for a failure's message.
shown_titles() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | awk '/^xwininfo: Window id:/ { sub(/^[^"]*/, ""); title = $0 }
            /Map State: IsViewable/ { printf "%s ", title }'
    done
}

# A message box of the program is a window titled as the program itself.
message_box_shown() {
    [ -n "$(shown_windows Zelbrin)" ]
}

# Waits up to $1 seconds for the command that follows, as wait_until, and fails at once,
# naming what was awaited ($2), when the program shows a message box or has ended: what
# it waits for comes neither then.
wait_for_app() {
    local seconds=$1 awaited=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        message_box_shown && fail "the program showed a message box while the test waited for $awaited"
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while the test waited for $awaited"
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Sets WINDOW, the id of the main window, once it is shown (up to 60 s). A box shown
# first is a start-up error, shown before the window (the window waits for it).
wait_for_main_window() {
    local deadline=$((SECONDS + 60))
    WINDOW=""
    while [ -z "$WINDOW" ]; do
        WINDOW=$(shown_windows 'MIDI Zelbrin by Orvad' | head -1)
        [ -n "$WINDOW" ] && return 0
        message_box_shown && fail "start-up showed a message box instead of the main window"
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before its main window showed"
        [ $SECONDS -lt $deadline ] || fail "no main window within 60 s; shown windows: $(shown_titles)"
        sleep 0.1
    done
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

# The device list, List1, is at (224, 16) in the client area, 43 pixels high: a 1-pixel
# frame, then entries 13 pixels apart, of which rows 0 to 2 show whole.
LIST_LEFT=224
LIST_TOP=16
LIST_ROW_HEIGHT=13
LIST_SHOWN_ROWS=3

# The share of light pixels (half brightness or more) in the text of row $1 of the
# device list, as the screen shows it now.
list_row_light_share() {
    local x=$((CLIENT_X + LIST_LEFT + 3)) y=$((CLIENT_Y + LIST_TOP + 1 + LIST_ROW_HEIGHT * $1 + 1))
    import -window root -crop "180x11+$x+$y" png:- 2>/dev/null |
        convert - +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info: 2>/dev/null
}

# Whether row $1 of the device list shows an entry: dark text on the light ground. An
# empty row is all light; a window not painted yet is black (all dark) in Xvfb.
list_row_painted() {
    local share
    share=$(list_row_light_share "$1")
    [ -n "$share" ] && awk -v s="$share" 'BEGIN { exit !(s > 0.5 && s < 0.97) }'
}

# The JACK server's MIDI input ports in the order of the server's list, which the
# program's device list follows, one a line.
jack_midi_inputs() {
    $JACK_LSP -p -t 2>/dev/null | awk '
        /^[^ \t]/ { port = $0; input = 0; next }
        /^\tproperties: / { input = ($0 ~ /[ ,]input,/); next }
        /^\t.*midi/ { if (input) print port }'
}

# The ports connected to the port $1, one a line.
jack_connections_of() {
    $JACK_LSP -c 2>/dev/null | awk -v port="$1" '/^[^ ]/ { on = ($0 == port); next } on { sub(/^ +/, ""); print }'
}

# Whether a port of the program (its JACK clients are "Zelbrin", or "Zelbrin-NN" when
# the name was taken) is connected to jack_midi_dump's port.
program_feeds_dump() {
    jack_connections_of midi-monitor:input | grep -Eq '^Zelbrin(-[0-9]+)?:'
}

# Whether X gives the keyboard to the main window: the keys a test types go there only
# once the program has taken a click on it (there is no window manager to give it).
main_window_has_focus() {
    [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$WINDOW" ]
}

# Chooses jack_midi_dump's port in the device list with a click and waits until the
# program is connected to it, jack_midi_dump has received the instrument's program
# change and the keyboard goes to the window; sets CHOSEN_ROW. The list holds the
# mapper, the synthesizer, then the server's MIDI inputs in the server's order, read
# when the program started (after start_dump); the host's ALSA sequencer ports would
# come before those, and the test's servers are the only ones it expects.
choose_dump_device() {
    [ -e /dev/snd/seq ] && fail "the host's ALSA sequencer ports (/dev/snd/seq) would come before the JACK ports in the device list"
    local inputs index
    # The program's own MIDI input is no device of its list.
    inputs=$(jack_midi_inputs | grep -Ev '^Zelbrin(-[0-9]+)?:')
    index=$(grep -nx 'midi-monitor:input' <<<"$inputs" | cut -d: -f1)
    [ -n "$index" ] || fail "midi-monitor:input is not among the server's MIDI inputs: $(tr '\n' ' ' <<<"$inputs")"
    CHOSEN_ROW=$((1 + index))
    [ "$CHOSEN_ROW" -lt "$LIST_SHOWN_ROWS" ] ||
        fail "midi-monitor:input would be row $CHOSEN_ROW of the device list, which shows rows 0 to $((LIST_SHOWN_ROWS - 1)); the server's MIDI inputs: $(tr '\n' ' ' <<<"$inputs")"

    wait_for_app 60 "row $CHOSEN_ROW of the device list to show its entry" list_row_painted "$CHOSEN_ROW" ||
        fail "row $CHOSEN_ROW of the device list showed no entry within 60 s (light share $(list_row_light_share "$CHOSEN_ROW"); an entry is dark text on white); shown windows: $(shown_titles)"
    xdotool mousemove $((CLIENT_X + LIST_LEFT + 76)) $((CLIENT_Y + LIST_TOP + 1 + LIST_ROW_HEIGHT * CHOSEN_ROW + 6)) click 1

    wait_for_app 60 "a connection from the program to midi-monitor:input" program_feeds_dump ||
        fail "clicking row $CHOSEN_ROW of the device list connected no port of the program to midi-monitor:input within 60 s; it is connected to: $(jack_connections_of midi-monitor:input | tr '\n' ' ')"
    wait_for_app 60 "the program change of the chosen device" grep -q 'c0 00' "$WORK/dump.log" ||
        fail "jack_midi_dump received no program change within 60 s of the connection; it received: $(received_messages | tr '\n' '|')"
    wait_for_app 60 "the keyboard focus on the main window" main_window_has_focus ||
        fail "the main window ($WINDOW) did not get the keyboard within 60 s of the click; X gives it to $(xdotool getwindowfocus -f 2>&1)"
}

# Starts the program $1 with the arguments that follow (under pw-jack on PipeWire) and
# its output, each Qt message tagged with its type, in $WORK/app.log; sets APP_PID (env
# and pw-jack exec the program, so it is the program's) and WINDOW (the main window's
# id, once it shows). It starts as a terminal's foreground program does, SIGHUP, SIGINT
# and SIGTERM at their default actions (a script's background job starts with SIGINT
# ignored, and the program keeps a signal ignored at its start), except those named in
# E2E_IGNORED_SIGNALS ("HUP,INT"), which it starts with ignored, as under nohup.
start_app() {
    local ignored=()
    [ -n "${E2E_IGNORED_SIGNALS:-}" ] && ignored=("--ignore-signal=$E2E_IGNORED_SIGNALS")
    QT_MESSAGE_PATTERN="$APP_MESSAGE_PATTERN" env --default-signal=HUP,INT,TERM "${ignored[@]}" \
        "${E2E_JACK_RUN[@]}" "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    wait_for_main_window
}

demo_menu_shown() {
    [ -n "$(shown_windows Zelbrin menu)" ]
}

# Opens the Demo menu with Alt+D and waits for its popup to show.
open_demo_menu() {
    xdotool key alt+d
    wait_for_app 30 "the Demo menu" demo_menu_shown ||
        fail "no Demo menu within 30 s of Alt+D; shown windows: $(shown_titles)"
}

# Waits for the program to end with status 0; sets END_MS to the milliseconds since $1
# (date +%s%N).
wait_for_end() {
    local since=$1 status=0
    for _ in $(seq 1000); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.01
    done
    END_MS=$((($(date +%s%N) - since) / 1000000))
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end within 10 s"
    wait "$APP_PID" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Chooses Exit (Alt+X: "E&xit" is the menu bar's third command) and waits for the
# program to end with status 0.
exit_app() {
    xdotool key alt+x
    wait_until 60 sh -c "! kill -0 $APP_PID" || fail "Exit did not end the program within 60 s; shown windows: $(shown_titles)"
    local status=0
    wait "$APP_PID" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# jack_midi_dump peers of the test's own, each its own client name, their pids by name.
declare -A PEER_PIDS
# Starts jack_midi_dump as client $1, its output in $WORK/$1.log, and waits for its port.
start_peer() {
    jack_midi_dump "$1" >"$WORK/$1.log" 2>&1 &
    PEER_PIDS[$1]=$!
    E2E_PIDS+=($!)
    wait_until 30 sh -c "$JACK_LSP | grep -qx '$1:input'" || fail "jack_midi_dump $1 has no input port"
}
# Stops peer $1 as a user would (jack_midi_dump closes its client on SIGINT).
stop_peer() {
    kill -INT "${PEER_PIDS[$1]}"
    wait_until 30 sh -c "! $JACK_LSP | grep -qx '$1:input'" || fail "the port of $1 did not go"
}
# Clicks row $1 of the device list.
click_row() {
    xdotool mousemove $((CLIENT_X + LIST_LEFT + 76)) $((CLIENT_Y + LIST_TOP + 1 + LIST_ROW_HEIGHT * $1 + 6)) click 1
}

# Dismisses the one message box shown with the key $1 (by default Return, its OK
# button's).
dismiss_box() {
    local box key=${1:-Return}
    box=$(shown_windows Zelbrin | head -1)
    [ -n "$box" ] || fail "no message box to dismiss"
    xdotool windowfocus --sync "$box" key "$key"
    wait_until 30 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the message box did not go with $key"
    # Without a window manager nobody gives the keyboard back to the main window.
    xdotool windowfocus --sync "$WINDOW"
}

# Waits up to $1 seconds for exactly one box; fails when none shows or a second one.
expect_one_box() {
    wait_until "$1" message_box_shown || fail "no message box within $1 s: $2"
    sleep 0.5
    [ "$(shown_windows Zelbrin | wc -l)" -eq 1 ] || fail "more than one box: $2"
}
