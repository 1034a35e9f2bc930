#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each demo exported by the real program, read back by an independent reader (mido), and
# compared message by message and time by time with what the recording test double
# captures from the real demo code (expected_midi --timed); the random demo from a seed.
# The file must be of type 0 with one track, one tempo, and every time a whole number of
# milliseconds; it must end when the demo's last gap ends.
#   export_readback.sh <zelbrin> <expected_midi> <python3 with mido> <read_midi_file.py> <scratch folder>
set -euo pipefail
APP=$1 EXPECTED=$2 PYTHON=$3 READER=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

# demo, seed (random only), the expected tempo in microseconds a quarter
for row in "swanee - 450000" "bird - 300000" "banjo - 375000" "polka - 375000" "random 424242 375000"; do
    read -r demo seed tempo <<<"$row"
    file=$WORK/$demo.mid
    seed_option=()
    expected_args=("$demo")
    if [ "$seed" != - ]; then
        seed_option=(--seed "$seed")
        expected_args+=("$seed")
    fi
    "$APP" --export-demo "$demo" "$file" "${seed_option[@]}" || fail "$demo: the export ended with status $?"
    "$PYTHON" "$READER" "$file" >"$WORK/$demo.read" || fail "$demo: mido could not read $file"
    "$EXPECTED" --timed "${expected_args[@]}" >"$WORK/$demo.expected"

    shape=$(head -n 1 "$WORK/$demo.read")
    [ "$shape" = "type 0, 1 track, $((tempo / 1000)) ticks a quarter, tempos $tempo" ] ||
        fail "$demo: the file is '$shape'"
    if ! diff -u "$WORK/$demo.expected" <(tail -n +2 "$WORK/$demo.read") >"$WORK/$demo.diff"; then
        head -n 30 "$WORK/$demo.diff" >&2
        fail "$demo: the file's messages or times differ from the demo's"
    fi
    echo "$demo: $(($(wc -l <"$WORK/$demo.expected") - 1)) messages, $(tail -n 1 "$WORK/$demo.expected"), $(stat -c %s "$file") bytes"
done
# A run is one run: a seed gives it again, another seed may give another instrument.
"$APP" --export-demo random "$WORK/again.mid" --seed 424242
cmp -s "$WORK/random.mid" "$WORK/again.mid" || fail "one seed gave two different files"
echo "PASS"
