#!/usr/bin/python3
"""Loudness and true peak of sounds, as ITU-R BS.1770-4 / EBU R 128 measure them.

Integrated loudness in LUFS (K-weighted, gated at -70 LUFS and 10 LU below the ungated
mean, 400 ms blocks every 100 ms); a sound shorter than one block is one block of its own
length (a click is as loud as it sounds while it sounds, not diluted by silence after it). A mono file counts as one channel (as ffmpeg's ebur128 does; played
on both speakers it sounds 3 dB louder). True peak from 4x oversampling, in dBTP.

Usage: loudness.py [--tsv] FILE.mp3|FILE.wav ...     one line per file
       (--tsv: name, LUFS, dBTP and seconds separated by tabs, for docs/sounds.md)
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
from scipy.signal import lfilter, resample_poly


def k_weighting(sr):
    """The two K-weighting biquads (high shelf, then high pass) for sample rate sr."""
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / sr)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf_b = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    shelf_a = [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    f0, q = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f0 / sr)
    a0 = 1 + k / q + k * k
    hp_b = [1, -2, 1]
    hp_a = [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return (shelf_b, shelf_a), (hp_b, hp_a)


def integrated_lufs(x, sr):
    """x: float samples, shape (n,) or (n, channels), full scale 1.0."""
    x = np.asarray(x, dtype=float)
    if x.ndim == 1:
        x = x[:, None]
    (sb, sa), (hb, ha) = k_weighting(sr)
    y = lfilter(hb, ha, lfilter(sb, sa, x, axis=0), axis=0)
    block, step = int(round(0.4 * sr)), int(round(0.1 * sr))
    if len(y) < block:
        block = len(y)
    starts = range(0, len(y) - block + 1, step)
    power = np.array([np.sum(np.mean(y[s:s + block] ** 2, axis=0)) for s in starts])
    with np.errstate(divide="ignore"):
        blocks = -0.691 + 10 * np.log10(power)
    above = power[blocks > -70]
    if len(above) == 0:
        return float("-inf")
    relative = -0.691 + 10 * np.log10(np.mean(above)) - 10
    gated = power[(blocks > -70) & (blocks > relative)]
    return float(-0.691 + 10 * np.log10(np.mean(gated)))


def true_peak_db(x):
    """Largest magnitude of the signal oversampled 4 times, in dB of full scale."""
    x = np.asarray(x, dtype=float)
    peak = float(np.max(np.abs(resample_poly(x, 4, 1, axis=0)))) if len(x) else 0.0
    return 20 * np.log10(peak) if peak > 0 else float("-inf")


def read_wav(path):
    """Float samples (n,) or (n, channels) and the sample rate of a 16-bit WAV."""
    with wave.open(path) as w:
        sr, ch, n = w.getframerate(), w.getnchannels(), w.getnframes()
        assert w.getsampwidth() == 2, path
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(float) / 32768.0
    return (data if ch == 1 else data.reshape(-1, ch)), sr


def decode(path):
    """Samples and rate of a WAV or an MP3 (lame decodes it, the encoder's delay and padding
    taken off, as a gapless player plays it)."""
    if not path.endswith(".mp3"):
        return read_wav(path)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "decoded.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        return read_wav(wav)


def measure(path):
    x, sr = decode(path)
    return integrated_lufs(x, sr), true_peak_db(x), len(x) / sr


def main(args):
    tsv = bool(args) and args[0] == "--tsv"
    for p in args[1:] if tsv else args:
        lufs, tp, seconds = measure(p)
        if tsv:
            print(f"{os.path.basename(p)}\t{lufs:.1f}\t{tp:.1f}\t{seconds:.2f}")
        else:
            print(f"{os.path.basename(p)}\t{lufs:6.1f} LUFS\t{tp:5.1f} dBTP\t{seconds:6.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
