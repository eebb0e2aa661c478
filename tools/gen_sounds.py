"""Synthesised sound effects, a soft jungle music loop and a jungle ambience loop."""
import math
import os
import random

from btgen import wav
from btgen.wav import lowpass, highpass, env_ad

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "sounds")
SR = 44100
TAU = 2 * math.pi


def note_hz(n):
    """MIDI note number -> Hz."""
    return 440.0 * 2 ** ((n - 69) / 12)


def tone(freq, dur, rate=SR, shape="sine", attack=0.003, decay=0.2, vib=0.0, glide=None):
    n = int(dur * rate)
    env = env_ad(n, attack, rate, decay)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / rate
        f = freq if glide is None else freq * (glide / freq) ** (t / dur)
        if vib:
            f *= 1 + vib * math.sin(TAU * 6 * t)
        ph += TAU * f / rate
        if shape == "sine":
            s = math.sin(ph)
        elif shape == "tri":
            s = 2 / math.pi * math.asin(math.sin(ph))
        elif shape == "square":
            s = math.tanh(4 * math.sin(ph))
        else:  # marimba-ish: fundamental plus a quickly fading 4th harmonic
            s = math.sin(ph) + 0.35 * math.sin(4 * ph) * math.exp(-t * 30)
        out[i] = s * env[i]
    # a short fade at the end so nothing clicks
    fade = min(n, int(0.005 * rate))
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


def noise(rng, n):
    return [rng.uniform(-1, 1) for _ in range(n)]


def mix_into(dst, src, at, gain=1.0, wrap=False):
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if wrap:
            j %= n
        elif j >= n:
            break
        dst[j] += v * gain


def silence(dur, rate=SR):
    return [0.0] * int(dur * rate)


# ------------------------------------------------------------------ effects
def sfx_click():
    rng = random.Random(1)
    out = silence(0.05)
    mix_into(out, tone(1900, 0.03, decay=0.006), 0, 0.6)
    nz = noise(rng, int(0.01 * SR))
    mix_into(out, [v * math.exp(-i / (0.0015 * SR)) for i, v in enumerate(highpass(nz, 2000, SR))], 0, 0.5)
    return out


def sfx_type():
    rng = random.Random(2)
    out = silence(0.025)
    nz = highpass(noise(rng, int(0.012 * SR)), 3000, SR)
    mix_into(out, [v * math.exp(-i / (0.0012 * SR)) for i, v in enumerate(nz)], 0, 0.5)
    mix_into(out, tone(3400, 0.015, decay=0.003), 0, 0.25)
    return out


def sfx_eat():
    rng = random.Random(3)
    out = silence(0.5)
    t = 0.0
    for k in range(4):
        n = int(rng.uniform(0.04, 0.07) * SR)
        nz = lowpass(noise(rng, n), rng.uniform(1800, 3200), SR)
        env = [math.exp(-i / (0.015 * SR)) for i in range(n)]
        mix_into(out, [a * b for a, b in zip(nz, env)], int(t * SR), 1.0 - 0.15 * k)
        mix_into(out, tone(rng.uniform(140, 190), 0.05, decay=0.015), int(t * SR), 0.3)
        t += rng.uniform(0.09, 0.12)
    return out


def sfx_bite():
    rng = random.Random(4)
    out = silence(0.25)
    nz = highpass(noise(rng, int(0.03 * SR)), 1500, SR)
    mix_into(out, [v * math.exp(-i / (0.006 * SR)) for i, v in enumerate(nz)], 0, 0.8)
    mix_into(out, tone(220, 0.2, decay=0.05, glide=70), 0, 0.8)
    nz2 = lowpass(noise(rng, int(0.05 * SR)), 2500, SR)
    mix_into(out, [v * math.exp(-i / (0.01 * SR)) for i, v in enumerate(nz2)], int(0.06 * SR), 0.5)
    return out


def sfx_hurt():
    rng = random.Random(5)
    out = silence(0.45)
    mix_into(out, tone(620, 0.4, shape="square", attack=0.01, decay=0.15, vib=0.04, glide=260), 0, 0.35)
    mix_into(out, tone(930, 0.3, shape="tri", attack=0.01, decay=0.08, glide=400), 0, 0.2)
    nz = lowpass(noise(rng, int(0.1 * SR)), 1200, SR)
    mix_into(out, [v * math.exp(-i / (0.03 * SR)) for i, v in enumerate(nz)], 0, 0.5)
    return lowpass(out, 3500, SR)


def sfx_enemy_attack():
    rng = random.Random(6)
    out = silence(0.6)
    n = int(0.42 * SR)
    hiss = highpass(noise(rng, n), 3500, SR)
    for i in range(n):
        t = i / n
        hiss[i] *= min(1.0, t * 6) * (1 - t) ** 0.7 * 0.6
    mix_into(out, hiss, 0)
    snap = highpass(noise(rng, int(0.02 * SR)), 800, SR)
    mix_into(out, [v * math.exp(-i / (0.003 * SR)) for i, v in enumerate(snap)], int(0.42 * SR), 1.0)
    mix_into(out, tone(160, 0.12, decay=0.03, glide=60), int(0.42 * SR), 0.6)
    return out


def sfx_success():
    out = silence(1.5)
    notes = [72, 76, 79, 84]
    for k, n in enumerate(notes):
        mix_into(out, tone(note_hz(n), 0.6, shape="marimba", decay=0.25), int(k * 0.12 * SR), 0.5)
    for n in (72, 76, 79, 84):
        mix_into(out, tone(note_hz(n), 1.0, shape="tri", attack=0.02, decay=0.4), int(0.5 * SR), 0.18)
    mix_into(out, tone(note_hz(96), 0.8, decay=0.3), int(0.5 * SR), 0.08)
    return out


def sfx_failure():
    out = silence(1.4)
    for k, n in enumerate((67, 66, 65)):
        mix_into(out, tone(note_hz(n), 0.35, shape="square", attack=0.01, decay=0.2, vib=0.01), int(k * 0.3 * SR), 0.25)
    mix_into(out, tone(note_hz(64), 0.6, shape="square", attack=0.01, decay=0.4, vib=0.03, glide=note_hz(62)),
             int(0.9 * SR), 0.28)
    return lowpass(out, 1800, SR)


def sfx_coin():
    out = silence(0.5)
    mix_into(out, tone(note_hz(83), 0.08, decay=0.05), 0, 0.4)
    mix_into(out, tone(note_hz(88), 0.42, decay=0.15), int(0.07 * SR), 0.45)
    mix_into(out, tone(note_hz(100), 0.3, decay=0.08), int(0.07 * SR), 0.08)
    return out


def sfx_jump():
    out = silence(0.3)
    mix_into(out, tone(300, 0.25, shape="tri", attack=0.005, decay=0.1, glide=720), 0, 0.4)
    return out


def sfx_drink():
    """Three soft laps: a bubble that rises in pitch over a wet hiss."""
    rng = random.Random(7)
    out = silence(0.75)
    for k in range(3):
        at = int((0.05 + k * 0.22) * SR)
        f0 = rng.uniform(380, 460)
        mix_into(out, tone(f0, 0.12, attack=0.004, decay=0.04, glide=f0 * 2.2), at, 0.35)
        nz = lowpass(highpass(noise(rng, int(0.08 * SR)), 900, SR), 3000, SR)
        mix_into(out, [v * math.sin(math.pi * i / len(nz)) for i, v in enumerate(nz)], at, 0.25)
    return out


def sfx_cluck():
    """A hen's 'buk-buk-BAWK'."""
    out = silence(0.6)
    for k, (f, d, g) in enumerate(((520, 0.07, 0.4), (540, 0.07, 0.4), (700, 0.22, 0.55))):
        at = int((k * 0.12) * SR)
        mix_into(out, tone(f, d, shape="square", attack=0.005, decay=d * 0.6, vib=0.05, glide=f * 0.8), at, g)
    return lowpass(out, 2600, SR)


# ------------------------------------------------------------------ music
MR = 22050


def music():
    """40 s at 96 BPM: marimba tune over a soft pad, bass and hand percussion.
    Every event is mixed into a circular buffer so tails wrap to the start: a seamless loop."""
    rng = random.Random(77)
    bpm = 96
    beat = 60 / bpm
    bars = 16
    n = int(round(bars * 4 * beat * MR))
    out = [0.0] * n
    chords = [(48, [60, 64, 67]), (45, [57, 60, 64]), (41, [57, 60, 65]), (43, [55, 59, 62])]  # C Am F G
    pent = [60, 62, 64, 67, 69, 72, 74, 76]

    def at(b):
        return int(round(b * beat * MR))

    # pad and bass
    for bar in range(0, bars, 2):
        root, ch = chords[(bar // 2) % 4]
        length = 8 * beat
        for note in ch:
            for det in (0.997, 1.003):
                f = note_hz(note) * det
                m = int(length * MR)
                ph0 = rng.random() * TAU
                buf = [0.0] * m
                for i in range(m):
                    t = i / m
                    e = min(1.0, t * 5) * min(1.0, (1 - t) * 5)
                    buf[i] = math.sin(ph0 + TAU * f * i / MR) * e
                mix_into(out, buf, at(bar * 4), 0.035, wrap=True)
        for b in (0, 2.5, 4, 6, 6.5):
            mix_into(out, tone(note_hz(root - 12 if b != 6.5 else root - 5), 0.9 * beat * 2, MR, "tri",
                               0.01, 0.35), at(bar * 4 + b), 0.22, wrap=True)
    # melody: an 8-bar phrase that walks the pentatonic scale and lands on chord tones on
    # the beat; played twice, the second time with a few notes changed
    def chord_at(b):
        return chords[int(b // 8) % 4][1]
    phrase = []
    b = 0.0
    idx = 2
    while b < 32:
        dur = rng.choice((0.5, 0.5, 1.0, 1.0, 1.5, 2.0)) if b % 8 < 6 else 2.0
        if rng.random() < 0.15 and b % 8 < 6:
            b += 0.5
            continue
        idx = max(0, min(len(pent) - 1, idx + rng.choice((-2, -1, -1, 1, 1, 2))))
        note = pent[idx]
        if b == int(b):  # on the beat: snap to the nearest chord tone
            tones = [t + o for t in chord_at(b) for o in (0, 12)]
            note = min(tones, key=lambda t: (abs(t - note), t))
        phrase.append((b, note, dur))
        b += dur
    for rep in range(2):
        for b0, note, dur in phrase:
            if b0 + rep * 32 >= 64:
                continue
            if rep == 1 and b0 != int(b0) and rng.random() < 0.4:
                note = rng.choice(pent)
            mix_into(out, tone(note_hz(note), 0.9, MR, "marimba", 0.002, 0.22), at(b0 + rep * 32), 0.16, wrap=True)
            if rng.random() < 0.25:  # an echo a dotted eighth later, softer
                mix_into(out, tone(note_hz(note + 12), 0.5, MR, "marimba", 0.002, 0.12),
                         at(b0 + rep * 32 + 0.75), 0.05, wrap=True)
    # percussion: shaker eighths with accents, hand drum pattern
    shake_len = int(0.06 * MR)
    for k in range(bars * 8):
        nz = highpass(noise(rng, shake_len), 4000, MR)
        g = 0.05 if k % 2 else 0.08
        mix_into(out, [v * math.exp(-i / (0.012 * MR)) for i, v in enumerate(nz)], at(k * 0.5), g, wrap=True)
    for bar in range(bars):
        for b, f in ((0, 110), (1.5, 150), (2, 110), (3, 170), (3.5, 150)):
            mix_into(out, tone(f, 0.25, MR, "sine", 0.002, 0.06, glide=f * 0.6), at(bar * 4 + b), 0.25, wrap=True)
    return lowpass(out, 6000, MR)


def ambience():
    """20 s of leaves, insects, frogs and birds, seamless."""
    rng = random.Random(88)
    dur = 20.0
    n = int(dur * MR)
    fade = int(1.0 * MR)
    # wind in the leaves: filtered noise whose loudness swells twice per loop
    raw = noise(rng, n + fade)
    leaves = lowpass(highpass(raw, 300, MR), 1400, MR)
    for i in range(n + fade):
        leaves[i] *= 0.25 * (0.6 + 0.4 * math.sin(TAU * 2 * i / n) ** 2)
    out = leaves[:n]
    for i in range(fade):  # crossfade the extra tail into the head
        t = i / fade
        out[i] = out[i] * t + leaves[n + i] * (1 - t)
    # insects: a soft buzzing that swells
    for i in range(n):
        t = i / MR
        sw = 0.5 + 0.5 * math.sin(TAU * t / 10.0)
        out[i] += 0.025 * sw * math.sin(TAU * 4400 * t) * (0.5 + 0.5 * math.sin(TAU * 38 * t))
    # frogs
    for _ in range(7):
        start = rng.uniform(0, dur)
        for k in range(rng.randint(2, 3)):
            m = int(0.12 * MR)
            f = rng.uniform(260, 340)
            buf = [math.sin(TAU * f * i / MR) * math.sin(math.pi * i / m) * (0.6 + 0.4 * math.sin(TAU * 30 * i / MR))
                   for i in range(m)]
            mix_into(out, buf, int((start + k * 0.18) * MR), 0.12, wrap=True)
    # birds: little runs of chirps
    for _ in range(9):
        start = rng.uniform(0, dur)
        base = rng.uniform(2200, 3600)
        for k in range(rng.randint(2, 5)):
            m = int(rng.uniform(0.05, 0.09) * MR)
            up = rng.choice((1, -1))
            ph = 0.0
            buf = []
            for i in range(m):
                t = i / m
                f = base * (1 + up * 0.35 * t)
                ph += TAU * f / MR
                buf.append(math.sin(ph) * math.sin(math.pi * t) ** 2)
            mix_into(out, buf, int((start + k * 0.11) * MR), 0.09, wrap=True)
    return out


def rain():
    """6 s of steady rain on leaves, seamless: a hiss of fine drops with heavier ones ticking through it."""
    rng = random.Random(27)
    dur = 6.0
    n = int(dur * MR)
    fade = int(0.5 * MR)
    raw = noise(rng, n + fade)
    hiss = lowpass(highpass(raw, 900, MR), 5000, MR)
    out = [v * 0.3 for v in hiss[:n]]
    for i in range(fade):  # crossfade the extra tail into the head
        t = i / fade
        out[i] = out[i] * t + hiss[n + i] * 0.3 * (1 - t)
    for _ in range(160):
        m = int(rng.uniform(0.004, 0.012) * MR)
        drop = lowpass(noise(rng, m), rng.uniform(1500, 3500), MR)
        for i in range(m):
            drop[i] *= (1 - i / m) ** 2
        mix_into(out, drop, int(rng.uniform(0, dur) * MR), rng.uniform(0.15, 0.4), wrap=True)
    return out


def edges(x, fade_in=0.0005, fade_out=0.01):
    """Start and end at silence so no effect pops when it starts or is cut."""
    a, b = int(fade_in * SR), int(fade_out * SR)
    for i in range(a):
        x[i] *= i / a
    for i in range(b):
        x[len(x) - 1 - i] *= i / b
    return x


def build():
    os.makedirs(OUT, exist_ok=True)
    fx = {"click": sfx_click, "type": sfx_type, "eat": sfx_eat, "bite": sfx_bite, "hurt": sfx_hurt,
          "enemy_attack": sfx_enemy_attack, "success": sfx_success, "failure": sfx_failure, "coin": sfx_coin,
          "jump": sfx_jump, "drink": sfx_drink, "cluck": sfx_cluck}
    names = []
    for name, fn in fx.items():
        wav.write(os.path.join(OUT, name + ".wav"), edges(fn()), SR)
        names.append(name + ".wav")
    wav.write(os.path.join(OUT, "music_jungle.wav"), music(), MR, peak=0.7)
    wav.write(os.path.join(OUT, "ambience_jungle.wav"), ambience(), MR, peak=0.5)
    wav.write(os.path.join(OUT, "rain.wav"), rain(), MR, peak=0.45)
    names += ["music_jungle.wav", "ambience_jungle.wav", "rain.wav"]
    return names


if __name__ == "__main__":
    for n in build():
        print("sounds/" + n)
