#!/usr/bin/env python3
"""Makes the game's sounds (assets/sounds/) from scratch: noise bursts, tones and sweeps shaped
by envelopes for the effects, and two seamless loops (the sea and the music), made as 16-bit mono
at 22,050 Hz. The effects are written as WAV; the loops, most of the game's download, are encoded
to Ogg Vorbis with oggenc (Debian's vorbis-tools: scripts/setup.sh --sounds) at a fixed quality
and serial number and without comments, so the bytes are the same on every run. Vorbis decoded
sample-exact gives back exactly the source's length, so a loop stays seamless; this script checks
that with oggdec after encoding. The files are committed; run this again only to change a sound.
Deterministic: the noise comes from fixed seeds (the loops and cues each have their own, so a
change to one leaves the others' bytes alone)."""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


# Vorbis quality (oggenc -q, -1 to 10): 5 keeps the mallets and the surf clean at about 25 kb/s
# for these mono 22,050 Hz loops, a tenth of their PCM size.
OGG_QUALITY = 5


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 * 32767 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))


def write(name, samples):
    write_wav(os.path.join(OUT, name + ".wav"), samples)


def frames_of(path):
    with wave.open(path, "rb") as w:
        return w.getnframes()


def write_ogg(name, samples, serial):
    """Encodes a loop to assets/sounds/NAME.ogg and checks it decodes to the source's length."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, name + ".wav")
        write_wav(source, samples)
        target = os.path.join(OUT, name + ".ogg")
        # -s: a fixed serial number (oggenc picks a random one otherwise); no title, date or
        # other comment is given, so only the encoder's fixed vendor string is in the header.
        subprocess.run(["oggenc", "--quiet", "-q", str(OGG_QUALITY), "-s", str(serial),
                        "-o", target, source], check=True)
        decoded = os.path.join(tmp, name + ".decoded.wav")
        subprocess.run(["oggdec", "--quiet", "-o", decoded, target], check=True)
        if frames_of(decoded) != frames_of(source):
            sys.exit(f"{target}: decodes to {frames_of(decoded)} frames, not the source's "
                     f"{frames_of(source)}: the loop would not be seamless")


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


def lowpass(x, smooth, y=0.0):
    """One-pole low-pass from state `y`: smooth near 1 is darker."""
    out = []
    for v in x:
        y = smooth * y + (1 - smooth) * v
        out.append(y)
    return out


def circular_lowpass(x, smooth):
    """The low-pass run round the buffer twice, so the filter's state at the end meets its
    state at the start and the result loops without a seam."""
    return lowpass(x, smooth, lowpass(x, smooth)[-1])


def circular_bandpass(x, centre, q):
    """Two-pole resonator whose centre frequency (Hz, one value per sample) may move; run round
    the buffer twice like circular_lowpass so a loop stays seamless."""
    y1 = y2 = 0.0
    out = []
    for rnd in range(2):
        out = []
        for i, v in enumerate(x):
            w = 2 * math.pi * centre[i] / RATE
            r = 1 - w / (2 * q)
            y = (1 - r) * v + 2 * r * math.cos(w) * y1 - r * r * y2
            y2, y1 = y1, y
            out.append(y)
    return out


def fade_out(x, length):
    """The last `length` seconds of `x` fall smoothly to silence (no click at the end)."""
    m = min(len(x), seconds(length))
    for i in range(m):
        x[len(x) - m + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / m)
    return x


def add_at(track, clip, start, gain=1.0):
    """Adds `clip` into `track` from sample `start`, wrapping past the end (for loops)."""
    n = len(track)
    for i, v in enumerate(clip):
        track[(start + i) % n] += gain * v


def pluck(f, length, bright=1.0):
    """A soft mallet note: a sine with a quick decay and a faint fourth harmonic at the strike."""
    n = seconds(length)
    body = decay(n, 3.2 / length, 0.006)
    strike = decay(n, 30, 0.002)
    out, phase = [], 0.0
    for i in range(n):
        phase += 2 * math.pi * f / RATE
        out.append(body[i] * (math.sin(phase) + 0.25 * math.sin(2 * phase)) +
                   bright * 0.3 * strike[i] * math.sin(4 * phase))
    return out


def pad(f, length):
    """A warm chord tone: two slightly detuned sines with slow swells in and out."""
    n = seconds(length)
    a = seconds(0.35)
    out = []
    for i in range(n):
        env = min(1.0, i / a, (n - i) / a)
        t = i / RATE
        out.append(env * (math.sin(2 * math.pi * f * t) + 0.6 * math.sin(2 * math.pi * f * 1.003 * t)
                          + 0.2 * math.sin(4 * math.pi * f * t)))
    return out


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def sea_ambience():
    """Twelve seconds of sea that loop without a seam: a surf bed in the low middle that swells
    on a slow cycle, a softer hiss of wash as each wave breaks, and a faint wind whose pitch
    drifts. Little below 60 Hz, where a phone's speaker plays nothing and the mix loses room."""
    rng = random.Random(21)
    n = seconds(12)
    def band(smooth_low, smooth_high):
        white = [rng.uniform(-1, 1) for _ in range(n)]
        low = circular_lowpass(circular_lowpass(white, smooth_low), smooth_low)
        rumble = circular_lowpass(low, smooth_high)
        return [a - b for a, b in zip(low, rumble)]
    surf = band(0.8, 0.97)
    wash = band(0.55, 0.9)
    wind_centre = [700 + 250 * math.sin(2 * math.pi * i / n) + 120 * math.sin(6 * math.pi * i / n + 1)
                   for i in range(n)]
    wind = circular_bandpass([rng.uniform(-1, 1) for _ in range(n)], wind_centre, 6)
    def normalised(x):
        r = math.sqrt(sum(v * v for v in x) / len(x))
        return [v / r for v in x]
    surf, wash, wind = normalised(surf), normalised(wash), normalised(wind)
    out = []
    # Four waves in the loop, not evenly spaced, each breaking as a swell of wash that rises
    # over most of a second and dies away; every swell is periodic in the loop's length, so
    # the end meets the start.
    breaks = [0.7, 3.6, 6.1, 9.4]
    for i in range(n):
        t = i / RATE
        swell = 0.8 + 0.2 * math.sin(2 * math.pi * 3 * i / n)
        crash = 0.0
        for b in breaks:
            d = (t - b) % 12.0
            rise = 0.5 - 0.5 * math.cos(math.pi * d / 0.8)
            crash += rise if d < 0.8 else math.exp(-(d - 0.8) / 1.2)
        gust = 0.5 + 0.5 * math.sin(2 * math.pi * 2 * i / n + 0.5)
        out.append(swell * (1 + 0.35 * crash) * surf[i] + 0.25 * crash * wash[i] +
                   0.08 * gust * wind[i])
    return out


def music_loop():
    """A calm, lively 16-bar tune in D major at 100 beats a minute that loops without a seam:
    mallet melody and arpeggios over a soft pad, a walking bass, a light kick and shaker. The
    second eight bars answer the first with a new melody so the loop does not tire."""
    rng = random.Random(33)
    beat = 0.6
    bars = 16
    n = seconds(bars * 4 * beat)
    track = [0.0] * n
    def at(bar, step):  # step in eighths
        return seconds((bar * 8 + step) * beat / 2)
    # Chords as MIDI roots and triads: D, Bm, G, A | G, D, Em, A | D, F#m, G, A | Bm, G, A, D
    chords = [(50, [62, 66, 69]), (47, [62, 66, 71]), (43, [62, 67, 71]), (45, [61, 64, 69]),
              (43, [62, 67, 71]), (50, [62, 66, 69]), (52, [64, 67, 71]), (45, [61, 64, 69]),
              (50, [62, 66, 69]), (54, [61, 66, 69]), (43, [62, 67, 71]), (45, [61, 64, 69]),
              (47, [62, 66, 71]), (43, [62, 67, 71]), (45, [61, 64, 69]), (50, [62, 66, 69])]
    # Melody, one entry an eighth (MIDI note, 0 a rest, -1 the note before held on).
    a = [[74, -1, 76, 78, -1, 76, 74, 0], [71, -1, 0, 74, 73, -1, 71, 0],
         [71, 74, -1, 79, 78, -1, 76, -1], [76, -1, 0, 0, 73, 74, 76, 0],
         [74, -1, 71, -1, 79, -1, 78, 76], [78, -1, -1, 74, -1, 0, 69, 71],
         [71, -1, 74, 76, -1, 79, 76, 0], [73, -1, -1, -1, 0, 0, 69, 73]]
    b = [[78, -1, 81, -1, 78, 76, 74, 0], [73, -1, 78, -1, 76, -1, 73, 0],
         [74, 76, 79, -1, 83, -1, 81, 79], [81, -1, -1, 0, 76, 78, 79, 0],
         [78, -1, 74, -1, 71, -1, 74, 76], [79, -1, 78, -1, 76, -1, 74, 0],
         [76, -1, 78, 79, 81, -1, 76, -1], [74, -1, -1, -1, -1, 0, 0, 0]]
    melody = a + b
    for bar, row in enumerate(melody):
        for step, note in enumerate(row):
            if note <= 0:
                continue
            hold = 1
            while step + hold < 8 and row[step + hold] == -1:
                hold += 1
            add_at(track, pluck(midi(note), 0.35 + 0.25 * hold), at(bar, step), 0.55)
    for bar, (root, triad) in enumerate(chords):
        # Pad: the triad a bar long, low in the mix.
        for note in triad:
            add_at(track, pad(midi(note - 12), 4 * beat + 0.3), at(bar, 0), 0.07)
        # Arpeggio on the off-beats, quieter than the melody.
        for step, k in zip((1, 3, 5, 7), (0, 1, 2, 1)):
            add_at(track, pluck(midi(triad[k]), 0.3, 0.4), at(bar, step), 0.16)
        # Bass: the root on one, the fifth on three, a passing eighth before the next bar.
        for step, interval, length in ((0, 0, 0.9), (4, 7, 0.6), (7, 12, 0.25)):
            add_at(track, pluck(midi(root + interval - 12), length, 0.2), at(bar, step), 0.5)
    # Kick on one and three, a shaker on every off-beat eighth.
    kick_n = seconds(0.18)
    kick = times(tone(kick_n, 110, 45), decay(kick_n, 22, 0.002))
    for bar in range(bars):
        for step in (0, 4):
            add_at(track, kick, at(bar, step), 0.35)
        for step in range(1, 8, 2):
            m = seconds(0.06)
            shake = times(noise(rng, m, 0.05), decay(m, 70, 0.004))
            hp = [shake[i] - (shake[i - 1] if i else 0) for i in range(m)]
            add_at(track, hp, at(bar, step), 0.05 if step % 4 == 3 else 0.03)
    return track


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
    # A checkpoint passed: a bright rising chime, bell partials over a quick shimmer.
    rng = random.Random(17)
    out = [0.0] * seconds(0.9)
    for k, f in enumerate((783.99, 1174.66, 1567.98)):
        m = seconds(0.9) - seconds(0.07 * k)
        bell = mix(times(tone(m, f), decay(m, 7)),
                   times(tone(m, f * 2.76), [0.35 * e for e in decay(m, 16)]),
                   times(tone(m, f * 5.4), [0.15 * e for e in decay(m, 30)]))
        add_at(out, bell, seconds(0.07 * k), 1.0 if k == 2 else 0.7)
    m = seconds(0.25)
    add_at(out, times(noise(rng, m, 0.1), decay(m, 30, 0.02)), 0, 0.12)
    write("checkpoint", fade_out(out, 0.15))
    # The base is empty: a short, dull, falling "bonk" with the top cut off.
    n = seconds(0.16)
    bonk = mix(times(tone(n, 210, 130, "square"), decay(n, 26)),
               times(tone(n, 105, 70), [0.6 * e for e in decay(n, 20)]))
    write("base_empty", fade_out(lowpass(lowpass(bonk, 0.75), 0.75), 0.03))
    write_ogg("sea_ambience", sea_ambience(), 21)
    write_ogg("music_loop", music_loop(), 33)


if __name__ == "__main__":
    for tool in ("oggenc", "oggdec"):
        if shutil.which(tool) is None:
            sys.exit(f"make_sounds.py needs {tool} (Debian's vorbis-tools): "
                     "run scripts/setup.sh --sounds")
    main()
