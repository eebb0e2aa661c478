"""16-bit mono WAV output and a few synthesis helpers."""
import array
import math
import wave


def write(path, samples, rate, peak=0.89):
    """Normalise to peak (if louder) and write 16-bit mono PCM."""
    m = max(1e-9, max(abs(s) for s in samples))
    k = peak / m if m > peak else 1.0
    data = array.array("h", (int(round(max(-1.0, min(1.0, s * k)) * 32767)) for s in samples))
    if data.itemsize != 2:
        raise RuntimeError("array 'h' is not 16-bit here")
    import sys
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def lowpass(x, cutoff, rate):
    a = 1.0 - math.exp(-2 * math.pi * cutoff / rate)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff, rate):
    lp = lowpass(x, cutoff, rate)
    return [a - b for a, b in zip(x, lp)]


def env_ad(n, attack, rate, decay):
    """Attack in seconds then exponential decay with time constant decay (s)."""
    na = max(1, int(attack * rate))
    out = []
    for i in range(n):
        if i < na:
            out.append(i / na)
        else:
            out.append(math.exp(-(i - na) / (decay * rate)))
    return out
