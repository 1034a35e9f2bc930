#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a Standard MIDI File with mido (Debian's python3-mido), an implementation of its
own, and prints what it holds in expected_midi --timed's notation: first the file's
shape ("type 0, 1 track, 375 ticks a quarter, tempos 375000"), then each channel message
as "<ms> <bytes>" with its time in milliseconds from the start, through the file's
tempo map, then "end <ms>" for the end of the track. A time that is not a whole number
of milliseconds is printed as a fraction, so it can never pass for one.
    read_midi_file.py FILE
"""
import sys
from fractions import Fraction

import mido


def main(path):
    midi = mido.MidiFile(path)
    tempos = [msg.tempo for track in midi.tracks for msg in track if msg.type == "set_tempo"]
    print(f"type {midi.type}, {len(midi.tracks)} track{'s' if len(midi.tracks) != 1 else ''}, "
          f"{midi.ticks_per_beat} ticks a quarter, tempos {' '.join(map(str, tempos))}")
    for track in midi.tracks:
        tempo = 500000  # the file format's default until a tempo event
        # Exact times: each stretch of ticks at the tempo in force during it.
        elapsed = Fraction(0)
        for msg in track:
            elapsed += Fraction(msg.time * tempo, midi.ticks_per_beat * 1000)
            shown = str(elapsed.numerator) if elapsed.denominator == 1 else f"{elapsed.numerator}/{elapsed.denominator}"
            if msg.type == "set_tempo":
                tempo = msg.tempo
            elif msg.type == "end_of_track":
                print(f"end {shown}")
            elif not msg.is_meta:
                print(shown, " ".join(f"{b:02x}" for b in msg.bytes()))


if __name__ == "__main__":
    main(sys.argv[1])
