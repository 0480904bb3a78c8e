#!/usr/bin/env python3
"""Writes the game's own music loops, click and city sound effects into content/audio/, and content/audio/clips.json.

Every tune is synthesised here from a few notes, so the files are ours and the same on every run:
mono, 22050 Hz, 16-bit PCM, each loop about two seconds (well under 100 KB). Each note fades in and out,
so a loop joins its own start without a click.

    python3 tools/make_music.py [--out content/audio]
"""

import argparse
import json
import math
import struct
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.8 * 32767

# name: (root Hz, seconds per note, melody waveform, melody as semitones from the root (None = rest),
#        bass as semitones, one per four melody notes)
TUNES = {
    "title_theme": (261.63, 0.25, "triangle", [0, 4, 7, 12, 11, 7, 4, 2], [-12, -17]),
    "menu_theme": (293.66, 0.125, "square", [0, 2, 4, 7, 9, 7, 4, 2, 0, 4, 7, 12, 9, 7, 4, None],
                   [-12, -15, -19, -17]),
    "scan_theme": (220.00, 0.25, "sine", [0, 3, 7, 10, 12, 10, 7, 3], [-12, -9]),
    "funzone_theme": (349.23, 0.125, "square", [0, 4, 0, 7, 0, 9, 7, 4, 5, 9, 5, 12, 11, 7, 4, 2],
                      [-12, -7, -19, -17]),
    "city_theme": (196.00, 0.125, "saw", [0, 0, 12, 0, 10, 0, 7, 5, 0, 0, 12, 0, 15, 12, 10, 7],
                   [-12, -12, -16, -14]),
    "village_theme": (246.94, 0.25, "triangle", [0, 2, 4, 7, 4, 2, 0, None], [-12, -17]),
    "desert_theme": (207.65, 0.25, "saw", [0, 1, 4, 5, 7, 5, 4, 1], [-12, -11]),
    "race_theme": (329.63, 0.125, "square", [0, 7, 12, 7, 0, 7, 12, 14, 0, 7, 12, 7, 15, 14, 12, 7],
                   [-24, -24, -19, -17]),
    "arena_theme": (174.61, 0.125, "saw", [0, 3, 0, 3, 5, 6, 5, 3, 0, 3, 0, 3, 7, 6, 5, 3],
                    [-12, -12, -9, -7]),
    "gym_theme": (392.00, 0.125, "square", [0, None, 7, None, 4, 7, 12, None, 0, None, 7, None, 9, 7, 4, 2],
                  [-24, -17, -20, -19]),
}

# build index, scene, tune ("" = no music). The login scene keeps the start-up tune; the loading scene is
# silent; the dance plays its own songs, so its scene has none.
SCENES = [
    (0, "StartUp_Scene", "title_theme"),
    (1, "Login_Scene", "title_theme"),
    (2, "Loading_Scene", ""),
    (3, "MainMenu_Scene", "menu_theme"),
    (4, "ScanKivets_Scene", "scan_theme"),
    (5, "ScanPoster_Scene", "scan_theme"),
    (6, "FunZone_Scene", "funzone_theme"),
    (7, "VexorCoreGame_Level1", "city_theme"),
    (8, "VexorCoreGame_Level2", "village_theme"),
    (9, "VexorCoreGame_Level3", "desert_theme"),
    (10, "VexorMiniGame_CityRace", "race_theme"),
    (11, "VexorMiniGame_Colloseum", "arena_theme"),
    (12, "VexorMiniGame_AcrobaticRace", "race_theme"),
    (13, "BrivantaGym_VexorDance", ""),
    (14, "BrivantaGym_VexorPumpUp", "gym_theme"),
    (15, "BrivantaGym_VexorChainReaction", "gym_theme"),
]

MIXER = {
    "groups": ["Master", "Master/BGM", "Master/SFX", "Master/SFX/UI", "Master/SFX/Collision", "Master/SFX/Pickup",
               "Master/SFX/HUDVictory", "Master/SFX/HUDObjective"],
    "parameters": [
        {"name": "MasterVolume", "group": "Master", "dB": 0},
        {"name": "BGMVolume", "group": "Master/BGM", "dB": 0},
        {"name": "SFXVolume", "group": "Master/SFX", "dB": 0},
    ],
    "musicGroup": "Master/BGM",
    "clickGroup": "Master/SFX/UI",
}

DEFAULT_VOLUME = 0.7


def wave_at(shape, phase):
    """One sample of a unit waveform at `phase` cycles."""
    p = phase % 1.0
    if shape == "sine":
        return math.sin(2 * math.pi * p)
    if shape == "square":
        return 0.6 if p < 0.5 else -0.6
    if shape == "saw":
        return 0.7 * (2 * p - 1)
    return 4 * abs(p - 0.5) - 1  # triangle


def envelope(t, length):
    """Quick attack, gentle decay, and a fade to zero at the note's end."""
    attack, release = 0.005, 0.03
    level = min(1.0, t / attack) * (0.6 + 0.4 * math.exp(-t * 6))
    if t > length - release:
        level *= max(0.0, (length - t) / release)
    return level


def note(freq, length, shape, gain):
    n = int(round(length * RATE))
    return [gain * envelope(i / RATE, length) * wave_at(shape, freq * i / RATE) for i in range(n)]


def semis(root, offset):
    return root * 2 ** (offset / 12)


def tune(root, step, shape, melody, bass):
    out = []
    for i, m in enumerate(melody):
        lead = note(semis(root, m), step, shape, 0.55) if m is not None else [0.0] * int(round(step * RATE))
        out.extend(lead)
    bass_len = step * len(melody) / len(bass)
    low = []
    for b in bass:
        low.extend(note(semis(root, b), bass_len, "triangle", 0.45))
    low.extend([0.0] * (len(out) - len(low)))
    return [a + b for a, b in zip(out, low)]


def click():
    """A short tick: a fast-falling high tone over a burst of deterministic noise."""
    n = int(0.04 * RATE)
    seed = 12345
    out = []
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x3FFFFFFF - 1
        t = i / RATE
        out.append(math.exp(-t * 120) * (0.6 * math.sin(2 * math.pi * 2200 * t) + 0.4 * noise))
    return out


def noise_source(seed):
    """Deterministic white noise in -1..1."""
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed / 0x3FFFFFFF - 1


def effect(seconds, start_hz, end_hz, shape, tone, noise, decay, seed=1, wobble=0.0):
    """A sound effect: a tone sweeping from `start_hz` to `end_hz` (`tone` its share) over noise (`noise` its share,
    smoothed so it reads as a thud rather than a hiss), fading by `decay` per second (0: a flat loop whose ends
    meet, with `wobble` Hz of pitch shake)."""
    n = int(seconds * RATE)
    hiss = noise_source(seed)
    out, phase, smooth = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        freq = start_hz + (end_hz - start_hz) * (t / seconds)
        if wobble:
            freq *= 1 + 0.04 * math.sin(2 * math.pi * wobble * t)
        phase += freq / RATE
        smooth += 0.25 * (next(hiss) - smooth)
        level = math.exp(-t * decay) if decay else 1.0
        # A few milliseconds of fade at each end keep every effect free of clicks.
        edge = min(1.0, t / 0.004, (seconds - t) / 0.004)
        out.append(edge * level * (tone * wave_at(shape, phase) + noise * smooth))
    return out


def chime(notes, step):
    """Short bell notes one after another."""
    out = []
    for hz in notes:
        n = int(step * RATE)
        out += [math.exp(-i / RATE * 14) * math.sin(2 * math.pi * hz * i / RATE) *
                min(1.0, i / (0.003 * RATE)) * min(1.0, (n - i) / (0.003 * RATE)) for i in range(n)]
    return out


# The city's sound effects: the robot's hit, swing, footstep, car engine loop and transformation, an enemy's hit
# and death, a pickup, a prop hit and break, and the boss altar's alert, opening and hologram hum.
EFFECTS = {
    "city_hit": lambda: effect(0.18, 180, 60, "square", 0.5, 0.8, 22, seed=3),
    "city_swing": lambda: effect(0.16, 900, 300, "sine", 0.15, 1.0, 12, seed=5),
    "city_step": lambda: effect(0.06, 110, 70, "sine", 0.7, 0.5, 60, seed=7),
    "city_engine": lambda: effect(1.0, 55, 55, "saw", 0.8, 0.25, 0, seed=9, wobble=6),
    "city_transform": lambda: effect(0.7, 200, 1400, "square", 0.6, 0.2, 2, seed=11),
    "city_enemy_hit": lambda: effect(0.12, 420, 160, "square", 0.5, 0.7, 28, seed=13),
    "city_enemy_die": lambda: effect(0.5, 500, 80, "saw", 0.7, 0.4, 5, seed=15),
    "city_pickup": lambda: chime([880.0, 1318.5], 0.11),
    "city_prop_hit": lambda: effect(0.1, 300, 200, "triangle", 0.3, 0.9, 35, seed=17),
    "city_prop_break": lambda: effect(0.45, 240, 50, "saw", 0.3, 1.0, 7, seed=19),
    "city_altar_alert": lambda: chime([987.8, 740.0, 987.8, 740.0], 0.14),
    "city_altar_open": lambda: effect(0.6, 120, 480, "triangle", 0.7, 0.3, 3, seed=21),
    "city_altar_hum": lambda: effect(1.0, 110, 110, "sine", 0.9, 0.1, 0, seed=23, wobble=2),
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = PEAK / peak
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parent.parent / "content" / "audio"))
    out = Path(parser.parse_args().out)
    out.mkdir(parents=True, exist_ok=True)
    for name, melody in TUNES.items():
        write_wav(out / f"{name}.wav", tune(*melody))
    write_wav(out / "click.wav", click())
    for name, make in EFFECTS.items():
        write_wav(out / f"{name}.wav", make())
    table = {
        "defaultVolume": DEFAULT_VOLUME,
        "click": "click.wav",
        "mixer": MIXER,
        "BGM": [{"buildIndex": i, "scene": s, "clip": f"{t}.wav" if t else ""} for i, s, t in SCENES],
    }
    (out / "clips.json").write_text(json.dumps(table, indent=2) + "\n")
    for f in sorted(out.glob("*.wav")):
        size = f.stat().st_size
        if size > 100_000:
            raise SystemExit(f"{f.name} is {size} bytes; keep each clip under 100 KB")


if __name__ == "__main__":
    main()
