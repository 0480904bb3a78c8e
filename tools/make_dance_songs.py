#!/usr/bin/env python3
"""Writes the gym games' songs and sounds into content/audio/, and their beat timings into content/data/.

The five dance songs are synthesised here: a kick on every beat under a short melody, so a player (or the journey's
bot) can shake in time. Each song's beats are listed in content/data/dance_songs.json, in seconds from the song's
start. Mono, 8000 Hz, 16-bit PCM, six seconds a song: small files, the same on every run.

    python3 tools/make_dance_songs.py [--out content]
"""

import argparse
import json
import math
import struct
import wave
from pathlib import Path

RATE = 8000
PEAK = 0.7 * 32767
SONG_SECONDS = 6.0

# name: (beats per minute, root Hz, melody as semitones from the root, one note per half beat; None = rest)
SONGS = [
    ("dance_song_0", 120, 261.63, [0, 4, 7, 4, 9, 7, 4, 2]),
    ("dance_song_1", 120, 293.66, [0, None, 7, 5, 3, 5, 7, None]),
    ("dance_song_2", 120, 329.63, [0, 2, 4, 7, 9, 12, 9, 7]),
    ("dance_song_3", 120, 220.00, [0, 3, 7, 10, 7, 3, 0, None]),
    ("dance_song_4", 120, 246.94, [12, 7, 4, 0, 4, 7, 12, 14]),
]

# name: (seconds, start Hz, end Hz): the cheer after a dance, the result jingle, the clock tick and the end sound.
EFFECTS = {
    "gym_cheer": (0.6, 440.0, 880.0),
    "gym_jingle": (1.0, 523.25, 1046.5),
    "gym_tick": (0.08, 1200.0, 1200.0),
    "gym_end": (0.5, 660.0, 330.0),
}


def write_wav(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * PEAK)))) for s in samples))


def song(bpm, root, melody):
    beat = 60.0 / bpm
    count = int(RATE * SONG_SECONDS)
    samples = []
    for i in range(count):
        t = i / RATE
        in_beat = t % beat
        kick = math.sin(2 * math.pi * (60 + 90 * math.exp(-in_beat * 30)) * in_beat) * math.exp(-in_beat * 12)
        step = int(t / (beat / 2))
        note = melody[step % len(melody)]
        lead = 0.0
        if note is not None:
            in_note = t % (beat / 2)
            envelope = min(1.0, in_note * 80) * math.exp(-in_note * 6)
            lead = 0.4 * envelope * (1 if math.sin(2 * math.pi * root * 2 ** (note / 12) * t) >= 0 else -1)
        samples.append(0.6 * kick + lead)
    beats = [round(b * beat, 3) for b in range(int(SONG_SECONDS / beat))]
    return samples, beats


def effect(seconds, start, end):
    count = int(RATE * seconds)
    samples = []
    phase = 0.0
    for i in range(count):
        f = start + (end - start) * i / count
        phase += f / RATE
        samples.append(math.sin(2 * math.pi * phase) * min(1.0, (count - i) / (RATE * 0.05)))
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=str(Path(__file__).resolve().parent.parent / "content"))
    args = parser.parse_args()
    out = Path(args.out)
    (out / "audio").mkdir(parents=True, exist_ok=True)
    (out / "data").mkdir(parents=True, exist_ok=True)
    table = []
    for name, bpm, root, melody in SONGS:
        samples, beats = song(bpm, root, melody)
        write_wav(out / "audio" / f"{name}.wav", samples)
        table.append({"name": name, "bpm": bpm, "length": SONG_SECONDS, "beats": beats})
    for name, (seconds, start, end) in EFFECTS.items():
        write_wav(out / "audio" / f"{name}.wav", effect(seconds, start, end))
    (out / "data" / "dance_songs.json").write_text(json.dumps({"songs": table}, indent=2) + "\n")


if __name__ == "__main__":
    main()
