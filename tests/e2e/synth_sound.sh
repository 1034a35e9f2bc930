#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built-in synthesizer heard through PipeWire's pulse server, in a headless PipeWire
# session of the test's own (E2E_SERVER=pipewire), as a desktop without JACK plays it:
# the program starts on its first device (the MIDI Mapper, the synthesizer), and the
# mixers must name its stream after the program (application "Zelbrin" with the
# program's icon, not FluidSynth's own name). A second of the null sink's monitor is
# recorded before key 31 (C6) is pressed with the mouse, and a second while it is held:
# before, silence; while held, a sound whose pitch is C6's (1046.5 Hz).
#   synth_sound.sh <zelbrin binary> <scratch folder> <app id, the icon's name>
set -euo pipefail
source "$(dirname "$0")/servers.sh"
run_with_own_shm "$@"
APP=$1
WORK=$2
APP_ID=$3
rm -rf "$WORK" && mkdir -p "$WORK"
[ "$E2E_SERVER" = pipewire ] || fail "this test needs the pulse server of a PipeWire session (E2E_SERVER=pipewire)"
start_servers

start_app "$APP"
find_client_area "$WINDOW"
wait_for_app 60 "the device list's first entries" list_row_painted 1 ||
    fail "the device list showed no entry within 60 s of the window"

# The synthesizer's stream, once its sound is open (its set-up follows the window).
synth_stream() {
    timeout -s KILL 10 pactl list sink-inputs 2>/dev/null | grep -q 'application.process.binary = "zelbrin"'
}
wait_for_app 60 "the synthesizer's stream at the pulse server" synth_stream ||
    fail "no stream of the program's reached the pulse server within 60 s: $(timeout 10 pactl list sink-inputs 2>&1 | tr '\n' ' ')"
streams=$(timeout -s KILL 10 pactl list sink-inputs)
# The value of property $1 of the stream, as pactl prints it.
stream_property() {
    sed -n "s/^[[:space:]]*$1 = \"\\(.*\\)\"\$/\\1/p" <<<"$streams" | head -1
}
for expected in "application.name=Zelbrin" "application.icon_name=$APP_ID" "media.role=music"; do
    key=${expected%%=*}
    value=$(stream_property "$key")
    [ "$value" = "${expected#*=}" ] ||
        fail "the mixer shows the synthesizer's stream with $key \"$value\" instead of \"${expected#*=}\"; the stream's properties:
$streams"
done
clients=$(timeout -s KILL 10 pactl list clients)
grep -q 'application.name = "FluidSynth"' <<<"$clients" &&
    fail "a client of the pulse server is still named FluidSynth:
$clients"

# Mono 48 kHz signed 16-bit of what the null sink plays.
parecord --device=auto_null.monitor --latency-msec=20 --file-format=wav --rate=48000 --channels=1 --format=s16le \
    "$WORK/sound.wav" 2>"$WORK/parecord.log" &
RECORDER=$!
E2E_PIDS+=("$RECORDER")
wait_until 30 sh -c "timeout -s KILL 10 pactl list short source-outputs | grep -q ." ||
    fail "parecord did not start recording within 30 s: $(cat "$WORK/parecord.log")"
sleep 1
# Key 31 ("["): white key at x 584..617, below the reach of any black key.
xdotool mousemove $((CLIENT_X + 600)) $((CLIENT_Y + 64 + 120)) mousedown 1
sleep 1
xdotool mouseup 1
# What the recorder has taken reaches its file a moment later: stopped after a pause.
sleep 1
kill -INT "$RECORDER"
wait "$RECORDER" 2>/dev/null || true
[ -s "$WORK/sound.wav" ] || fail "parecord wrote no sound: $(cat "$WORK/parecord.log")"

# The loudness (RMS, full scale 1) of the first half second, recorded before the press,
# and of the loudest tenth of a second; the pitch of that tenth by autocorrelation (the
# shortest period whose correlation is within 10 % of the best between 100 and 4000 Hz),
# within 50 cents, as the synthesizer's own tests judge it (the next semitone is 100 away).
read -r quiet loud pitch < <(python3 - "$WORK/sound.wav" <<'PY'
import array, math, sys, wave
with wave.open(sys.argv[1]) as w:
    rate = w.getframerate()
    samples = array.array('h', w.readframes(w.getnframes()))
x = [s / 32768.0 for s in samples]
rms = lambda part: math.sqrt(sum(v * v for v in part) / max(1, len(part)))
quiet = rms(x[: rate // 2])
window = rate // 10
starts = range(rate // 2, max(rate // 2 + 1, len(x) - window), window // 2)
best = max(starts, key=lambda s: rms(x[s : s + window]))
part = x[best : best + window]
loud = rms(part)
lags = range(rate // 4000, rate // 100)
corr = {lag: sum(part[i] * part[i + lag] for i in range(len(part) - lag)) / (len(part) - lag) for lag in lags}
top = max(corr.values())
# A peak, not the slope of the zero-lag peak.
peaks = [lag for lag in lags[1:-1] if corr[lag] >= corr[lag - 1] and corr[lag] >= corr[lag + 1]]
period = min((lag for lag in peaks if corr[lag] >= 0.9 * top), default=0)
if period:
    # Between whole samples: the vertex of the parabola through the peak and its neighbours.
    a, b, c = corr[period - 1], corr[period], corr[period + 1]
    period += 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0
print(f"{quiet:.6f} {loud:.6f} {rate / period if period else 0:.1f}")
PY
)
awk -v q="$quiet" 'BEGIN { exit !(q < 0.001) }' || fail "the null sink played sound (RMS $quiet) before any key was pressed"
awk -v l="$loud" 'BEGIN { exit !(l > 0.01) }' || fail "the null sink stayed silent (RMS $loud at its loudest) while key 31 was held"
awk -v p="$pitch" 'BEGIN { exit !(p > 0 && (c = 1200 * log(p / 1046.5) / log(2)) > -50 && c < 50) }' ||
    fail "the sound of key 31 has a pitch of $pitch Hz, not C6's 1046.5 Hz"

exit_app
check_app_log
echo "PASS: the stream is named Zelbrin with the icon $APP_ID; silent before the press (RMS $quiet), key 31 sounded (RMS $loud) at $pitch Hz"
