#!/usr/bin/env python3
"""Makes the game's sound effects (assets/sounds/*.wav) from scratch: noise bursts, tones and
sweeps shaped by envelopes, written as 16-bit mono WAV at 22,050 Hz. The files are committed;
run this again only to change a sound. Deterministic: the noise comes from a fixed seed."""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 * 32767 / peak
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))


def seconds(t):
    return int(t * RATE)


def noise(rng, n, smooth):
    """White noise through a one-pole low-pass: smooth near 1 is darker."""
    out, y = [], 0.0
    for _ in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y)
    return out


def decay(n, rate, attack=0.004):
    a = max(1, seconds(attack))
    return [min(1.0, i / a) * math.exp(-rate * i / RATE) for i in range(n)]


def tone(n, f0, f1=None, shape="sine"):
    f1 = f0 if f1 is None else f1
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / max(1, n - 1)
        phase += 2 * math.pi * f / RATE
        s = math.sin(phase)
        out.append(s if shape == "sine" else (1.0 if s >= 0 else -1.0) * 0.5 + 0.5 * s)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def times(a, b):
    return [x * y for x, y in zip(a, b)]


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    # The player's gun: a short bright crack with a low thump under it.
    n = seconds(0.22)
    write("shot", mix(times(noise(rng, n, 0.55), decay(n, 28)),
                      times(tone(n, 140, 60), [0.8 * e for e in decay(n, 22)])))
    # An enemy gun: darker and lower, so the two sides are told apart by ear.
    n = seconds(0.26)
    write("enemy_shot", mix(times(noise(rng, n, 0.8), decay(n, 20)),
                            times(tone(n, 95, 45), [0.9 * e for e in decay(n, 16)])))
    # A hit: a metallic clank.
    n = seconds(0.16)
    write("hit", mix(times(tone(n, 880, 620), decay(n, 30)),
                     times(tone(n, 1320, 900), [0.5 * e for e in decay(n, 40)]),
                     times(noise(rng, n, 0.3), [0.4 * e for e in decay(n, 60)])))
    # An explosion: a long dark rumble.
    n = seconds(1.1)
    write("explosion", mix(times(noise(rng, n, 0.93), decay(n, 3.5, 0.01)),
                           times(tone(n, 70, 35), [0.6 * e for e in decay(n, 4)])))
    # A unit leaves the base: a soft rising blip.
    n = seconds(0.09)
    write("unit_sent", times(tone(n, 520, 780), decay(n, 25)))
    # A unit reaches its gun: a brighter double blip.
    n = seconds(0.07)
    blip = times(tone(n, 990, 1180), decay(n, 35))
    write("unit_arrived", blip + [0.0] * seconds(0.03) + [0.8 * s for s in blip])
    # The win: a rising major arpeggio. The loss: a falling minor one.
    def notes(freqs, each=0.16, tail=0.45):
        out = []
        for k, f in enumerate(freqs):
            m = seconds(tail if k == len(freqs) - 1 else each)
            out += times(tone(m, f), decay(m, 6 if k == len(freqs) - 1 else 12))
        return out
    write("win", notes([523.25, 659.25, 783.99, 1046.5]))
    write("lose", notes([392.0, 311.13, 261.63, 196.0], 0.2, 0.6))


if __name__ == "__main__":
    main()
