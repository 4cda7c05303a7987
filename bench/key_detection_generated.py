#!/usr/bin/env python3
"""Scores orvane-chord's key detection on generated music in all 24 keys.

    bench/key_detection_generated.py BINDIR/orvane-chord

Progressions (cadences and common pop and minor-key formulas) in four
voicings, each played twice through `--jsonl` detect lines, one chord a
line: a run counts as right when every answer from the fourth chord on
names the key. Melodies (random walks on the scale, harmonic minor in
minor, a tonic-triad tone every fourth note, starting and ending on the
tonic), one note a line: the key after 8, 12 and 16 notes.
"""

import json
import random
import subprocess
import sys

MAJOR_KEYS = ["C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"]
MINOR_KEYS = ["Cm", "C#m", "Dm", "Ebm", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "Bbm", "Bm"]

# Chords as semitones above the tonic, root first.
MAJOR = {"I": (0, 4, 7), "ii": (2, 5, 9), "iii": (4, 7, 11), "IV": (5, 9, 0), "V": (7, 11, 2),
         "V7": (7, 11, 2, 5), "vi": (9, 0, 4), "viio": (11, 2, 5), "ii7": (2, 5, 9, 0),
         "Imaj7": (0, 4, 7, 11), "IV7": (5, 9, 0, 4)}
MINOR = {"i": (0, 3, 7), "iio": (2, 5, 8), "III": (3, 7, 10), "iv": (5, 8, 0), "V": (7, 11, 2),
         "V7": (7, 11, 2, 5), "VI": (8, 0, 3), "VII": (10, 2, 5), "viio7": (11, 2, 5, 8),
         "iv7": (5, 8, 0, 3), "v": (7, 10, 2)}
PROGRESSIONS = [
    (False, "I IV V I"), (False, "I vi IV V"), (False, "I V vi IV"), (False, "ii V7 I I"),
    (False, "I ii V I"), (False, "IV V I I"), (False, "I vi ii V"), (False, "I IV I V"),
    (False, "ii7 V7 Imaj7 Imaj7"), (False, "I iii vi IV"), (False, "I IV7 V7 I"), (False, "vi IV I V"),
    (False, "I V IV I"), (False, "I viio I IV"),
    (True, "i iv V i"), (True, "i VI iv V"), (True, "iio V7 i i"), (True, "i VII VI V"),
    (True, "i iv v i"), (True, "i VI III VII"), (True, "i iv7 V7 i"), (True, "VI VII i i"),
    (True, "i viio7 i V"), (True, "i III iv V"), (True, "iv V i i"), (True, "i V i iv"),
]
MAJOR_SCALE = [0, 2, 4, 5, 7, 9, 11]
HARMONIC_MINOR = [0, 2, 3, 5, 7, 8, 11]


def voiced(chord, tonic, voicing, rng):
    tones = [(tonic + tone) % 12 for tone in chord]
    if voicing == "close":
        return [60 + tone for tone in tones]
    if voicing == "bass":
        return [36 + tones[0]] + [60 + tone for tone in tones]
    if voicing == "inverted":
        return [36 + rng.choice(tones)] + [60 + tone for tone in tones]
    return [36 + tones[0], 48 + tones[-1]] + [72 + tone for tone in tones[1:]]  # spread


def keys_of(tool, lines):
    answers = subprocess.run([tool, "--jsonl"], input="".join(line + "\n" for line in lines),
                             capture_output=True, text=True, check=True).stdout.splitlines()
    return [json.loads(answer)["detectedKey"] for answer in answers]


def melody(rng, scale, length):
    degree, degrees = 0, [0]
    for note in range(1, length - 1):
        if note % 4 == 0:
            degree = rng.choice([0, 2, 4, 7])
        else:
            degree = max(-3, min(9, degree + rng.choice([-2, -1, 1, 2])))
        degrees.append(degree)
    degrees.append(0)
    return [scale[d % 7] + 12 * (d // 7) for d in degrees]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool, rng = sys.argv[1], random.Random(3)
    right = total = 0
    for minor, progression in PROGRESSIONS:
        table = MINOR if minor else MAJOR
        wrong = []
        for voicing in ("close", "bass", "inverted", "spread"):
            for tonic in range(12):
                chords = progression.split() * 2
                lines = ["detect " + " ".join(map(str, voiced(table[c], tonic, voicing, rng))) for c in chords]
                expected = (MINOR_KEYS if minor else MAJOR_KEYS)[tonic]
                found = keys_of(tool, lines)
                total += 1
                if all(key == expected for key in found[3:]):
                    right += 1
                else:
                    wrong.append(f"{voicing} {expected}: {found}")
        if wrong:
            print(f"{progression}: {len(wrong)} of 48 wrong, e.g. {wrong[0]}")
    print(f"progressions: {right}/{total} right from the fourth chord on")
    melody_rng = random.Random(11)
    for length in (8, 12, 16):
        right = undecided = total = 0
        for minor in (False, True):
            for tonic in range(12):
                for _ in range(5):
                    notes = melody(melody_rng, HARMONIC_MINOR if minor else MAJOR_SCALE, length)
                    found = keys_of(tool, [f"detect {60 + tonic + step}" for step in notes])[-1]
                    right += found == (MINOR_KEYS if minor else MAJOR_KEYS)[tonic]
                    undecided += found is None
                    total += 1
        print(f"melodies of {length} notes: {right}/{total} right, {undecided} undecided")


if __name__ == "__main__":
    main()
