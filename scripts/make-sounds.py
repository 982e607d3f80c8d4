#!/usr/bin/env python3
"""Synthesises the game's short sound effects into assets/sounds/ as WAV files.

Run it again after changing a sound; the WAV files are committed, so the build
never needs it.
"""
import math
import os
import pathlib
import struct
import wave

RATE = 44100
# INKBLADE_ASSETS_OUT writes elsewhere, as scripts/check-generated does.
OUT = pathlib.Path(os.environ.get("INKBLADE_ASSETS_OUT")
                   or pathlib.Path(__file__).resolve().parent.parent / "assets") / "sounds"


def write(name, samples):
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def tone(freq, seconds, volume=0.5, decay=3.0):
    n = int(RATE * seconds)
    for i in range(n):
        t = i / RATE
        envelope = min(1.0, t * 80) * math.exp(-decay * t)
        # A bright bell: the fundamental with two soft overtones.
        yield volume * envelope * (math.sin(2 * math.pi * freq * t)
                                   + 0.3 * math.sin(4 * math.pi * freq * t)
                                   + 0.1 * math.sin(6 * math.pi * freq * t)) / 1.4


def noise_burst(seconds, volume=0.6, seed=7):
    state = seed
    n = int(RATE * seconds)
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        t = i / RATE
        yield volume * math.exp(-30 * t) * (state / 0x3FFFFFFF - 1.0)


def win():
    # A rising arpeggio ending on a held chord.
    notes = [523.25, 659.25, 783.99]
    out = []
    for f in notes:
        out += list(tone(f, 0.14, 0.45, 6))
    chord = [sum(v) / 2 for v in zip(tone(1046.5, 0.7, 0.5, 3), tone(783.99, 0.7, 0.4, 3),
                                      tone(659.25, 0.7, 0.35, 3))]
    return out + chord


if __name__ == "__main__":
    write("win.wav", win())
    write("hit.wav", [a + b for a, b in zip(noise_burst(0.12), tone(180, 0.12, 0.5, 25))])
    write("break.wav", list(noise_burst(0.2, 0.5, seed=11)))
