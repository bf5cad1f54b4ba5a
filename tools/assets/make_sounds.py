#!/usr/bin/python3
"""Makes every sound and both music loops in assets/sounds/ (mono mp3).

Effects and music are synthesised here with numpy (fixed random seeds); the pirates' voices
are espeak-ng phrases shaped with sox. Every file is levelled to its kind's loudness with its
true peak at -1 dBTP or below (see LOUDNESS); the music is rendered round its loop point, so
its end runs into its start like any two bars. sox runs with -R (repeatable) and lame is
deterministic, so a re-run writes the same files.

Usage: make_sounds.py [--only NAME]... [--keep-wav DIR] [--describe]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
from scipy.ndimage import minimum_filter1d, uniform_filter1d
from scipy.signal import butter, lfilter, resample_poly

from loudness import decode, integrated_lufs, read_wav, true_peak_db

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sounds")
SR = 44100


# ------------------------------------------------------------------ basics
def secs(n):
    return int(round(n * SR))


def tt(dur):
    return np.arange(secs(dur)) / SR


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_hz(name):
    """'C#5' -> Hz."""
    n = NOTE[name[0]]
    i = 1
    while name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return midi_hz(n + 12 * (int(name[i:]) + 1))


def env_adsr(n, a, d, s, r, sustain_len):
    """Attack a, decay d to level s, hold until sustain_len, release r (all seconds)."""
    t = np.arange(n) / SR
    e = np.zeros(n)
    a = max(a, 1e-4)
    e = np.where(t < a, t / a, e)
    dmask = (t >= a) & (t < a + d)
    e = np.where(dmask, 1 - (1 - s) * (t - a) / max(d, 1e-4), e)
    e = np.where((t >= a + d) & (t < sustain_len), s, e)
    rmask = t >= sustain_len
    e = np.where(rmask, s * np.clip(1 - (t - sustain_len) / max(r, 1e-4), 0, 1), e)
    return e


def additive(freq, t, amps, phase_mod=None):
    """Band-limited sum of harmonics; freq may be an array (vibrato, glides)."""
    freq = np.broadcast_to(np.asarray(freq, dtype=float), t.shape)
    ph = 2 * np.pi * np.cumsum(freq) / SR
    if phase_mod is not None:
        ph = ph + phase_mod
    out = np.zeros_like(t)
    fmax = float(np.max(freq))
    for k, a in enumerate(amps, start=1):
        if a == 0 or k * fmax > 12000:
            continue
        out += a * np.sin(k * ph)
    return out


def lowpass(x, hz, order=2):
    b, a = butter(order, hz / (SR / 2), "low")
    return lfilter(b, a, x)


def highpass(x, hz, order=2):
    b, a = butter(order, hz / (SR / 2), "high")
    return lfilter(b, a, x)


def bandpass(x, lo, hi, order=2):
    b, a = butter(order, [lo / (SR / 2), hi / (SR / 2)], "band")
    return lfilter(b, a, x)


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def write_wav(path, x, rate=SR):
    x = np.clip(x, -1, 1)
    data = (x * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)


def sox(*args):
    subprocess.run(["sox", "-R", "-V1", *args], check=True)


def lame(wav, mp3, quality=4):
    subprocess.run(["lame", "--quiet", "-V", str(quality), "-m", "m", "--noreplaygain", wav, mp3], check=True)


# ------------------------------------------------------------------ effects
def sfx_button():
    t = tt(0.11)
    f = 1250 * np.exp(-t / 0.03) + 520
    x = additive(f, t, [1, 0.25, 0.1]) * np.exp(-t / 0.022)
    rng = np.random.default_rng(1)
    click = highpass(rng.standard_normal(len(t)), 2500) * np.exp(-t / 0.003) * 0.35
    return x + click


def sfx_locked():
    # Two dull knocks on wood, the second lower: "no".
    out = np.zeros(secs(0.26))
    for at, hz in ((0.0, 330), (0.12, 247)):
        t = tt(0.12)
        knock = additive(hz * (1 + 0.4 * np.exp(-t / 0.01)), t, [1, 0.35, 0.12]) * np.exp(-t / 0.03)
        rng = np.random.default_rng(3)
        thud = lowpass(rng.standard_normal(len(t)), 900) * np.exp(-t / 0.006) * 0.5
        place(out, knock + thud, at)
    return out


def sfx_cannon():
    # The boom sits where a phone's speaker still plays it (a deeper one only fills the mix
    # with what nobody hears); short, since a player may fire twice a second.
    rng = np.random.default_rng(2)
    t = tt(1.1)
    boom_f = 65 + 95 * np.exp(-t / 0.08)
    boom = np.sin(2 * np.pi * np.cumsum(boom_f) / SR) * np.exp(-t / 0.18)
    noise = rng.standard_normal(len(t))
    blast = lowpass(noise, 1400, 2) * np.exp(-t / 0.1) * 1.4
    crack = highpass(noise, 3000) * np.exp(-t / 0.012) * 0.8
    rumble = lowpass(np.cumsum(rng.standard_normal(len(t))) * 0.02, 180) * np.exp(-t / 0.25)
    rumble = rumble / (np.max(np.abs(rumble)) + 1e-9) * 0.6
    x = boom * 1.2 + blast + crack + rumble
    x *= np.minimum(1, t / 0.002)
    return np.tanh(1.6 * x)


def bell(freq, dur, decay):
    t = tt(dur)
    partials = [(1, 1.0), (2.0, 0.35), (2.76, 0.22), (5.4, 0.08)]
    x = sum(a * np.sin(2 * np.pi * freq * k * t) * np.exp(-t * k ** 0.5 / decay) for k, a in partials)
    return x * np.minimum(1, t / 0.002)


def place(buf, x, at):
    i = secs(at)
    n = min(len(x), len(buf) - i)
    if n > 0:
        buf[i:i + n] += x[:n]


def sfx_bonus():
    buf = np.zeros(secs(0.8))
    for i, n in enumerate(("E6", "G6", "B6", "E7")):
        place(buf, bell(note_hz(n), 0.8 - i * 0.07, 0.18) * (0.8 + 0.1 * i), i * 0.07)
    rng = np.random.default_rng(3)
    sparkle = highpass(rng.standard_normal(len(buf)), 7000) * np.exp(-np.arange(len(buf)) / SR / 0.15) * 0.08
    return buf + sparkle


def brass(freq, dur, hold, bright=1.0, vib=0.0, vib_delay=0.15):
    t = tt(dur)
    vibrato = 1 + vib * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - vib_delay) / 0.2, 0, 1)
    f = freq * vibrato
    # brightness swells in with the attack, like a lip buzz opening up
    open_ = np.clip(t / 0.05, 0, 1)
    x = np.zeros_like(t)
    ph = 2 * np.pi * np.cumsum(f) / SR
    for k in range(1, 16):
        if k * freq > 11000:
            break
        x += (1 / k) * (open_ ** (0.3 * k / bright)) * np.sin(k * ph)
    return x * env_adsr(len(t), 0.02, 0.08, 0.75, 0.06, hold)


def sfx_win():
    total = 1.95
    buf = np.zeros(secs(total))
    seq = [("G4", 0.0, 0.11), ("C5", 0.12, 0.11), ("E5", 0.24, 0.11), ("G5", 0.36, 0.22), ("E5", 0.6, 0.1)]
    for n, at, d in seq:
        place(buf, brass(note_hz(n), d + 0.08, d, bright=1.2) * 0.6, at)
    for n in ("C5", "E5", "G5", "C6"):
        place(buf, brass(note_hz(n), 1.2, 1.0, bright=1.3, vib=0.006, vib_delay=0.2) * 0.4, 0.72)
    rng = np.random.default_rng(4)
    # a timpani thump and a cymbal splash on the final chord
    t = tt(1.2)
    timp = np.sin(2 * np.pi * np.cumsum(98 + 30 * np.exp(-t / 0.05)) / SR) * np.exp(-t / 0.35) * 0.6
    cym = highpass(rng.standard_normal(len(t)), 5000) * np.exp(-t / 0.35) * 0.15
    place(buf, timp + cym, 0.72)
    return buf


def sfx_loose():
    buf = np.zeros(secs(1.95))
    notes = [("Bb3", 0.0, 0.3), ("A3", 0.36, 0.3), ("Ab3", 0.72, 0.3), ("G3", 1.08, 0.75)]
    for i, (n, at, d) in enumerate(notes):
        last = i == len(notes) - 1
        x = brass(note_hz(n), d + 0.1, d, bright=0.7, vib=0.03 if last else 0.0, vib_delay=0.2)
        # the "wah" of a plunger mute: a slow low-pass opening and closing
        t = tt(d + 0.1)
        wah = 0.4 + 0.6 * np.sin(np.pi * np.clip(t / (d + 0.05), 0, 1))
        x = lowpass(x, 2200) * wah
        place(buf, x * (0.9 if last else 0.75), at)
    return buf


# ------------------------------------------------------------------ voices
SAVED = [
    # (text, espeak voice, pitch, speed, extra sox effects)
    ("Thank ye, matey!", "en-gb-scotland", 45, 165, ["pitch", "150"]),
    ("Yo ho ho!", "en-029", 60, 150, ["pitch", "200", "chorus", "0.6", "0.8", "40", "0.4", "0.25", "2", "-t"]),
    ("Ahoy, free at last!", "en-us", 35, 185, ["pitch", "100"]),
    ("Arr, saved!", "en-gb-x-rp", 25, 150, ["pitch", "-100"]),
    ("Hooray!", "en", 55, 140, ["pitch", "250"]),
    ("Shiver me timbers!", "en-gb-scotland", 40, 190, ["pitch", "50"]),
]

DIED = [
    ("Arrrgh!", "en-gb-scotland", 20, 120, ["pitch", "-300", "bend", "0.15,-400,0.5"]),
    ("Oh, nooo...", "en-us", 25, 110, ["pitch", "-200", "bend", "0.3,-500,0.6"]),
    ("Blast it...", "en-gb-x-rp", 15, 130, ["pitch", "-350", "tremolo", "6", "30"]),
]


def voice(tmp, name, text, v, pitch, speed, fx, max_len):
    raw = os.path.join(tmp, name + "_raw.wav")
    subprocess.run(["espeak-ng", "-v", v, "-p", str(pitch), "-s", str(speed), "-a", "180", "-w", raw, text],
                   check=True)
    wet = os.path.join(tmp, name + "_wet.wav")
    sox(raw, "-r", str(SR), wet,
        # drop the silence espeak leaves around the phrase
        "silence", "1", "0.01", "-45d", "reverse", "silence", "1", "0.01", "-45d", "reverse",
        *fx, "highpass", "120", "equalizer", "2500", "1q", "3", "pad", "0", "0.25", "reverb", "18", "50", "30")
    return finish(tmp, name, wet, max_len)


def finish(tmp, name, wav, max_len, fade_out=0.08):
    """Cut to max_len, normalise, fade. A separate sox run: after reverb, sox 14.4.2's fade
    misjudges the length of the audio and cuts it short."""
    out = os.path.join(tmp, name + ".wav")
    if voice_len(wav) > max_len:
        sys.exit(f"make_sounds: {name} lasts {voice_len(wav):.2f} s, more than {max_len} s; speed it up")
    sox(wav, out, "norm", "-1", "fade", "t", "0.005", "0", str(fade_out))
    return out


def voice_len(wav):
    with wave.open(wav) as w:
        return w.getnframes() / w.getframerate()


def crowd_hooray(tmp, name, max_len):
    """Three pirates cheering together."""
    parts = []
    for i, (v, p, s, shift) in enumerate((("en", 55, 140, 250), ("en-gb-scotland", 30, 150, -50),
                                          ("en-029", 70, 135, 450))):
        raw = os.path.join(tmp, f"{name}_{i}.wav")
        subprocess.run(["espeak-ng", "-v", v, "-p", str(p), "-s", str(s), "-a", "180", "-w", raw, "Hooray!"],
                       check=True)
        dst = os.path.join(tmp, f"{name}_{i}b.wav")
        sox(raw, "-r", str(SR), dst, "silence", "1", "0.01", "-45d", "pitch", str(shift), "pad", f"{0.04 * i}")
        parts.append(dst)
    wet = os.path.join(tmp, name + "_wet.wav")
    sox("-m", *parts, wet, "highpass", "120", "pad", "0", "0.3", "reverb", "25", "50", "40")
    return finish(tmp, name, wet, max_len)


# ------------------------------------------------------------------ music
def accordion(freq, dur, hold, level=1.0):
    t = tt(dur)
    # two slightly detuned reeds, a reedy odd-heavy spectrum and the bellows' tremolo
    amps = [1, 0.35, 0.5, 0.18, 0.3, 0.1, 0.18, 0.06, 0.1]
    x = additive(freq * 1.002, t, amps) + 0.8 * additive(freq * 0.998, t, amps)
    x *= 1 + 0.12 * np.sin(2 * np.pi * 5.2 * t)
    return x * env_adsr(len(t), 0.012, 0.05, 0.8, 0.04, hold) * level * 0.5


def fiddle(freq, dur, hold, level=1.0):
    t = tt(dur)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 6 * t) * np.clip((t - 0.08) / 0.1, 0, 1)
    amps = [1 / k for k in range(1, 14)]
    x = additive(freq * vib, t, amps)
    x = lowpass(x, 4200)
    return x * env_adsr(len(t), 0.02, 0.06, 0.85, 0.05, hold) * level * 0.45


def pluck_bass(freq, dur, level=1.0):
    t = tt(dur)
    x = np.sin(2 * np.pi * freq * t) + 0.45 * np.sin(4 * np.pi * freq * t) * np.exp(-t / 0.08) \
        + 0.2 * np.sin(6 * np.pi * freq * t) * np.exp(-t / 0.05)
    return x * np.exp(-t / 0.3) * np.minimum(1, t / 0.004) * np.clip((dur - t) / 0.03, 0, 1) * level * 0.55


def drum(kind, rng):
    if kind == "kick":
        t = tt(0.22)
        f = 48 + 70 * np.exp(-t / 0.03)
        return np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / 0.09) * 0.8
    if kind == "tap":
        t = tt(0.12)
        x = bandpass(rng.standard_normal(len(t)), 180, 900) * np.exp(-t / 0.03)
        return x * 0.5
    if kind == "snare":
        t = tt(0.18)
        x = bandpass(rng.standard_normal(len(t)), 1200, 7000) * np.exp(-t / 0.05) * 0.45
        return x + np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.03) * 0.3
    if kind == "jingle":
        t = tt(0.1)
        x = highpass(rng.standard_normal(len(t)), 6000) * np.exp(-t / 0.03)
        return x * 0.22
    raise ValueError(kind)


CHORDS = {
    "Dm": ("D3", ["D4", "F4", "A4"], "A2"), "C": ("C3", ["C4", "E4", "G4"], "G2"),
    "F": ("F2", ["F3", "A3", "C4"], "C3"), "A": ("A2", ["A3", "C#4", "E4"], "E3"),
    "G": ("G2", ["G3", "B3", "D4"], "D3"), "D": ("D3", ["D4", "F#4", "A4"], "A2"),
    "Em": ("E3", ["E3", "G3", "B3"], "B2"),
}


def parse_melody(text):
    """'A4:2 D5 D5:2 r:3' -> [(note or None, eighths)]."""
    out = []
    for tok in text.split():
        n, _, d = tok.partition(":")
        out.append((None if n == "r" else n, int(d) if d else 1))
    return out


# menu: a jig in 6/8, D minor
MENU_CHORDS = "Dm C Dm A Dm C F A F C Dm A F C A Dm"
MENU_TUNE = """
A4:2 D5 D5:2 E5 | F5:2 E5 D5:2 C5 | D5:2 A4 F4:2 A4 | E5:3 C#5:3 |
A4:2 D5 D5:2 E5 | F5:2 G5 A5:2 G5 | F5:2 E5 D5:2 C5 | E5:2 C#5 D5:3 |
A5:2 A5 G5:2 F5 | G5:2 E5 C5:3 | F5:2 F5 E5:2 D5 | E5:2 A4 C#5:3 |
A5:2 A5 G5:2 F5 | G5:2 A5 G5:2 E5 | F5:2 E5 C#5:2 E5 | D5:3 F5 E5 C#5
"""

# level: a hornpipe in 4/4, G major
LEVEL_CHORDS = "G C G D G C D G Em C G D Em C D G"
LEVEL_TUNE = """
D5 B4 D5 G5 F#5 G5 A5:2 | G5 E5 C5 E5 G5:2 E5:2 | D5 B4 G4 B4 D5 G5 B5:2 | A5:2 F#5 D5 A4:2 D5:2 |
B4 D5 G5 D5 B4 D5 G5:2 | C5 E5 G5 E5 C6:2 G5:2 | F#5 E5 D5 E5 F#5 A5 F#5 D5 | G5:4 D5:2 r:2 |
E5 G5 B5 G5 E5:2 B4:2 | C5 E5 G5 E5 C5:2 G4:2 | B4 D5 G5 B5 A5 G5 D5:2 | F#5:2 A5:2 D6:2 A5:2 |
G5 F#5 E5 F#5 G5:2 B5:2 | A5 G5 E5 G5 C6:2 A5:2 | F#5 A5 D6 A5 F#5 E5 D5 F#5 | G5:3 D5 B4 G4 A4 B4
"""


def render_song(tune, chords, eighth, per_bar, lead, groove, seed):
    """Lay the tune, an oom-pah accompaniment and drums on an exact number of bars.

    Returns the bars' length in samples and the rendered sound, longer than that by the
    tails of the last notes: loop() rings those tails on into what follows.
    """
    rng = np.random.default_rng(seed)
    bars = [b.strip() for b in tune.strip().split("|")]
    chords = chords.split()
    assert len(bars) == len(chords), (len(bars), len(chords))
    total = len(bars) * per_bar * eighth
    buf = np.zeros(secs(total + 1.0))
    for bi, (bar, chord) in enumerate(zip(bars, chords)):
        t0 = bi * per_bar * eighth
        notes = parse_melody(bar)
        assert sum(d for _, d in notes) == per_bar, (bi, bar)
        at = t0
        for n, d in notes:
            if n:
                hold = d * eighth * 0.86
                place(buf, lead(note_hz(n), hold + 0.08, hold), at)
            at += d * eighth
        root, triad, fifth = CHORDS[chord]
        for e, what in groove:
            at = t0 + e * eighth
            if what == "root":
                place(buf, pluck_bass(note_hz(root), eighth * 1.8), at)
            elif what == "fifth":
                place(buf, pluck_bass(note_hz(fifth), eighth * 1.8, 0.9), at)
            elif what == "chord":
                for n in triad:
                    place(buf, accordion(note_hz(n), eighth * 0.7, eighth * 0.45, 0.28), at)
            else:
                place(buf, drum(what, rng), at)
    return secs(total), buf


def ring(x, *fx):
    """x through sox effects as a loop: three copies go in and the middle one comes out, so
    what rings on past the end (a reverb's tail) comes back at the start."""
    n = len(x)
    scale = 0.5 / max(float(np.max(np.abs(x))), 1e-9)
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.wav")
        write_wav(src, np.tile(x * scale, 3))
        sox(src, dst, *fx)
        return read_wav(dst)[0][n:2 * n] / scale


def loop(*parts):
    """Parts from render_song played one after the other as one seamless loop: each part's
    tail rings on into the next, the last one's into the start, so the end joins the start
    as any two bars join, with no silence and no fade."""
    total = sum(n for n, _ in parts)
    out = np.zeros(total)
    at = 0
    for n, buf in parts:
        np.add.at(out, (at + np.arange(len(buf))) % total, buf)
        at += n
    return out


def music_menu():
    eighth = 60 / 104 / 3 * 1.0  # dotted quarter at 104 bpm
    groove = [(0, "root"), (0, "kick"), (1, "chord"), (2, "chord"), (2, "jingle"),
              (3, "fifth"), (3, "tap"), (4, "chord"), (5, "chord"), (5, "jingle")]
    x = render_song(MENU_TUNE, MENU_CHORDS, eighth, 6, accordion, groove, 10)
    # play the 16 bars twice, the second time with the melody an octave lower on a fiddle
    y = render_song(MENU_TUNE, MENU_CHORDS, eighth, 6, lambda f, d, h: fiddle(f / 2, d, h, 1.1), groove, 11)
    return ring(loop(x, y), "reverb", "50", "50", "100")


def music_level():
    eighth = 60 / 128 / 2  # quarter at 128 bpm
    groove = [(0, "root"), (0, "kick"), (1, "jingle"), (2, "chord"), (2, "snare"), (3, "jingle"),
              (4, "fifth"), (4, "kick"), (5, "jingle"), (6, "chord"), (6, "snare"), (7, "jingle")]
    return ring(loop(render_song(LEVEL_TUNE, LEVEL_CHORDS, eighth, 8, fiddle, groove, 12)), "reverb", "50", "50", "100")


def describe():
    """One line per sound: how it is made (for docs/sounds.md and the report)."""
    lines = [
        ("button", "numpy: a sine blip gliding 1.8 kHz -> 520 Hz with a 22 ms decay plus a 3 ms high-passed noise tick"),
        ("locked", "numpy: two dull knocks, 330 Hz then 247 Hz 120 ms later, each with a low-passed noise thud"),
        ("cannon", "numpy: sine boom sweeping 160 -> 65 Hz, low-passed noise blast, noise crack and a brown-noise "
                   "rumble, soft-clipped; sox reverb"),
    ]
    for i, (text, v, p, s, fx) in enumerate(SAVED):
        if text == "Hooray!":
            lines.append((f"pirate_saved_{i}", 'espeak-ng "Hooray!" three times (voices en, en-gb-scotland, en-029, '
                                               "pitch-shifted apart and staggered 40 ms), mixed by sox with reverb"))
        else:
            lines.append((f"pirate_saved_{i}", f'espeak-ng "{text}" (voice {v}, pitch {p}, {s} wpm); sox '
                                               f'{" ".join(fx)}, high-pass, presence EQ, reverb'))
    lines += [
        ("bonus", "numpy: bell tones E6-G6-B6-E7 70 ms apart (inharmonic partials) with a noise sparkle; sox reverb"),
        ("win", "numpy: brass-like additive fanfare G4-C5-E5-G5-E5 then a C major chord, timpani and cymbal; "
                "sox reverb"),
        ("loose", 'numpy: "wah-wah" trombone Bb3-A3-Ab3-G3, muted by a swelling low-pass, vibrato on the last '
                  "note; sox reverb"),
    ]
    for i, (text, v, p, s, fx) in enumerate(DIED):
        lines.append((f"pirate_died_{i}", f'espeak-ng "{text}" (voice {v}, pitch {p}, {s} wpm); sox '
                                          f'{" ".join(fx)}, high-pass, presence EQ, reverb'))
    lines += [
        ("menu", "numpy: our own jig in 6/8, D minor, 104 bpm: accordion melody, then the same 16 bars an octave "
                 "lower on a fiddle; plucked bass, accordion oom-pah chords, frame drum and jingles; loops seamlessly"),
        ("level", "numpy: our own hornpipe in 4/4, G major, 128 bpm, 16 bars: fiddle melody, plucked bass, "
                  "accordion chords, kick, snare and jingles; loops seamlessly"),
    ]
    return lines


# ------------------------------------------------------------------ levels
# Loudness of each kind of sound in its file (BS.1770 integrated, one channel; see
# loudness.py): the effects stand out above the music, and a phone's speaker plays both at
# a good level with the game's gains of 1.0. Every file's true peak stays at -1 dBTP or
# below, so no single sound clips; the music's peaks stay lower still, so that an effect
# over it seldom passes full scale either. The game's limiter takes care of the rest.
LOUDNESS = {"effect": -16.0, "music": -20.0}
TRUE_PEAK_DB = {"effect": -1.0, "music": -4.0}
MUSIC = ("menu", "level")


def true_peaks(x):
    """Each sample's largest magnitude between it and its neighbours, as 4x oversampling sees
    it: the peaks a sharp sound reaches between samples count too."""
    up = np.abs(resample_poly(x, 4, 1))
    n = len(x)
    return np.max(np.pad(up, (0, 4 * n - len(up)))[:4 * n].reshape(n, 4), axis=1)


def limit(x, ceiling, wrap):
    """Turns the peaks above `ceiling` down smoothly (3 ms either side), the rest stays as it
    is. The gain at each sample is the mean over a window of the smallest gain any sample in
    that window needs, so no sample stays above the ceiling and the gain never jumps. A loop
    is limited round its seam (`wrap`)."""
    need = np.minimum(1.0, ceiling / np.maximum(true_peaks(x), 1e-12))
    if np.all(need >= 1.0):
        return x
    half = secs(0.003)
    mode = "wrap" if wrap else "nearest"
    hold = minimum_filter1d(need, 2 * half + 1, mode=mode)
    gain = uniform_filter1d(hold, 2 * half + 1, mode=mode)
    return x * np.minimum(gain, need)


# The most a sound's peaks may be turned down to reach its loudness: past that it would
# lose its snap, and it stays quieter instead.
MAX_LIMITING_DB = 6.0


def level(x, target_lufs, peak_db, wrap):
    """x at the target loudness with its true peak at peak_db or below: the gain is found by
    bisection, since limiting takes back part of what the gain adds."""
    ceiling = 10 ** ((peak_db - 0.3) / 20)
    peak = float(np.max(true_peaks(x)))
    top_db = 20 * np.log10(ceiling / peak) + MAX_LIMITING_DB  # the loudest the limiter allows
    lo, hi = -60.0, top_db
    if integrated_lufs(limit(x * 10 ** (hi / 20), ceiling, wrap), SR) <= target_lufs:
        lo = hi
    for _ in range(30):
        if hi - lo < 0.01:
            break
        mid = (lo + hi) / 2
        if integrated_lufs(limit(x * 10 ** (mid / 20), ceiling, wrap), SR) < target_lufs:
            lo = mid
        else:
            hi = mid
    return limit(x * 10 ** (lo / 20), ceiling, wrap)


def below_speakers(x, wrap):
    """Without what lies below 70 Hz: a phone's speaker does not play it, and in a mix it
    only takes up room that sounds played together need. A loop is filtered round its seam."""
    if not wrap:
        return highpass(x, 70)
    n = len(x)
    return highpass(np.tile(x, 3), 70)[n:2 * n]


def encode(name, x, wrap):
    """Levels x, writes the mp3 and checks it decoded: the encoder can raise a peak a little,
    so the level is taken down by as much, and its low-pass (at 48 kbit/s) takes a little
    loudness, which is made up; the file is made again until both hold."""
    kind = "music" if name in MUSIC else "effect"
    target, peak_db = LOUDNESS[kind], TRUE_PEAK_DB[kind]
    x = below_speakers(x, wrap)
    aim, trim = target, 1.0
    mp3 = os.path.join(OUT, name + ".mp3")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        for attempt in range(6):
            write_wav(wav, level(x, aim, peak_db, wrap) * trim)
            if kind == "music":
                # 48 kbit/s on average, kept at 44.1 kHz so nothing is resampled at the seam
                subprocess.run(["lame", "--quiet", "--abr", "48", "--resample", "44.1", "-m", "m", "--noreplaygain",
                                wav, mp3], check=True)
            else:
                lame(wav, mp3, 4)
            decoded, _ = decode(mp3)
            over = true_peak_db(decoded) - peak_db
            short = target - integrated_lufs(decoded, SR)
            if over > 0:
                trim *= 10 ** (-(over + 0.05) / 20)
            elif short > 0.15 and attempt < 3:
                aim += short
            else:
                break
        else:
            sys.exit(f"make_sounds: {name} stays above {peak_db} dBTP")
        return wav_copy(wav)


def wav_copy(wav):
    with open(wav, "rb") as f:
        return f.read()


# ------------------------------------------------------------------ driver
def synth_effect(tmp, name, fn, fx=(), max_len=1.95):
    raw = os.path.join(tmp, name + "_raw.wav")
    write_wav(raw, normalise(fn()))
    if not fx:
        return raw
    wet = os.path.join(tmp, name + "_wet.wav")
    sox(raw, wet, *fx)
    return finish(tmp, name, wet, max_len, fade_out=0.1)


def build(tmp, only):
    jobs = {
        "button": lambda: synth_effect(tmp, "button", sfx_button),
        "locked": lambda: synth_effect(tmp, "locked", sfx_locked),
        "cannon": lambda: synth_effect(tmp, "cannon", sfx_cannon, ["pad", "0", "0.2", "reverb", "20", "50", "60"]),
        "bonus": lambda: synth_effect(tmp, "bonus", sfx_bonus, ["reverb", "25"]),
        "win": lambda: synth_effect(tmp, "win", sfx_win, ["reverb", "20"]),
        "loose": lambda: synth_effect(tmp, "loose", sfx_loose, ["reverb", "20"]),
        # the music loops stay in floating point until they are levelled: no file, no fade
        "menu": music_menu,
        "level": music_level,
    }
    for i, (text, v, p, s, fx) in enumerate(SAVED):
        if text == "Hooray!":
            jobs[f"pirate_saved_{i}"] = (lambda i=i: crowd_hooray(tmp, f"pirate_saved_{i}", 1.9))
        else:
            jobs[f"pirate_saved_{i}"] = (lambda i=i, text=text, v=v, p=p, s=s, fx=fx:
                                         voice(tmp, f"pirate_saved_{i}", text, v, p, s, fx, 1.9))
    for i, (text, v, p, s, fx) in enumerate(DIED):
        jobs[f"pirate_died_{i}"] = (lambda i=i, text=text, v=v, p=p, s=s, fx=fx:
                                    voice(tmp, f"pirate_died_{i}", text, v, p, s, fx, 1.9))
    os.makedirs(OUT, exist_ok=True)
    for name, job in jobs.items():
        if only and name not in only:
            continue
        made = job()
        x = read_wav(made)[0] if isinstance(made, str) else made
        yield name, encode(name, x, wrap=name in MUSIC)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--keep-wav", help="copy the intermediate WAVs here for listening/inspection")
    ap.add_argument("--describe", action="store_true", help="print name<TAB>how it is made, make nothing")
    args = ap.parse_args()
    if args.describe:
        for name, what in describe():
            print(f"{name}\t{what}")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, wav in build(tmp, args.only):
            if args.keep_wav:
                os.makedirs(args.keep_wav, exist_ok=True)
                with open(os.path.join(args.keep_wav, name + ".wav"), "wb") as f:
                    f.write(wav)
    return 0


if __name__ == "__main__":
    sys.exit(main())
