#!/usr/bin/env python3
"""Scores orvane-chord's key detection on Standard MIDI Files.

    bench/key_detection_score.py BINDIR/orvane-chord FILE_OR_FOLDER...

Every file that carries one key signature for the whole piece (Key Signature
meta events, all alike) is read with `orvane-chord --midi FILE --key detect`;
the key of its last line is scored against the signature with the MIREX
weights: 1 the key, 0.5 a fifth away in the same mode, 0.3 the relative
key, 0.2 the parallel key, 0 anything else. Beside it, each published key
profile is applied to the whole file (the notes' durations per pitch class,
from the same timeline, correlated with the profile's 24 keys), so the
figures say how the detector compares with the best of them.

Files are not shipped: point it at those on the machine, such as the music
of Debian's openttd-openmsx, planetblupi-music-midi and pianobooster.
"""

import gzip
import json
import math
import os
import struct
import subprocess
import sys
import tempfile

# Typed from the studies, tonic first, semitone by semitone.
PROFILES = {
    "Krumhansl-Kessler": (
        [6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88],
        [6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17],
    ),
    "Temperley": (
        [0.748, 0.060, 0.488, 0.082, 0.670, 0.460, 0.096, 0.715, 0.104, 0.366, 0.057, 0.400],
        [0.712, 0.084, 0.474, 0.618, 0.049, 0.460, 0.105, 0.747, 0.404, 0.067, 0.133, 0.330],
    ),
    "Aarden-Essen": (
        [17.7661, 0.145624, 14.9265, 0.160186, 19.8049, 11.3587, 0.291248, 22.062, 0.145624, 8.15494,
         0.232998, 4.95122],
        [18.2648, 0.737619, 14.0499, 16.8599, 0.702494, 14.4362, 0.702494, 18.6161, 4.56621, 1.93186,
         7.37619, 1.75623],
    ),
    "Albrecht-Shanahan": (
        [0.238, 0.006, 0.111, 0.006, 0.137, 0.094, 0.016, 0.214, 0.009, 0.080, 0.008, 0.081],
        [0.220, 0.006, 0.104, 0.123, 0.019, 0.103, 0.012, 0.214, 0.062, 0.022, 0.061, 0.052],
    ),
}

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
SHOWN = ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]


def key_signatures(data):
    """(sharps or -flats, minor) of every Key Signature event in the file."""
    if data[:4] != b"MThd":
        return None
    found = []
    at = 8 + struct.unpack(">I", data[4:8])[0]
    while at + 8 <= len(data):
        kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        track = data[at + 8:at + 8 + length]
        at += 8 + length
        if kind == b"MTrk":
            found += track_signatures(track)
    return found


def track_signatures(track):
    found, at, running = [], 0, 0

    def quantity():
        nonlocal at
        value = 0
        while at < len(track):
            byte = track[at]
            at += 1
            value = (value << 7) | (byte & 0x7F)
            if not byte & 0x80:
                break
        return value

    while at < len(track):
        quantity()  # the delta time
        if at >= len(track):
            break
        status = track[at]
        if status & 0x80:
            at += 1
        else:
            status = running
        if status == 0xFF:
            meta = track[at]
            at += 1
            length = quantity()
            if meta == 0x59 and length >= 2:
                found.append((struct.unpack("b", track[at:at + 1])[0], track[at + 1] != 0))
            at += length
            if meta == 0x2F:
                break
        elif status in (0xF0, 0xF7):
            at += quantity()
        elif status & 0x80:
            running = status
            at += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        else:
            break  # running status with none before it
    return found


def signature_key(sharps, minor):
    tonic = (sharps * 7) % 12
    return ((tonic + 9) % 12 if minor else tonic, minor)


def parse_key(name):
    if not name:
        return None
    minor = name.endswith("m")
    tonic = name[:-1] if minor else name
    pc = NAMES[tonic[0]] + tonic.count("#") - tonic[1:].count("b")
    return (pc % 12, minor)


def mirex(guess, truth):
    if guess is None:
        return 0.0
    if guess == truth:
        return 1.0
    (gt, gm), (tt, tm) = guess, truth
    if gm == tm and (gt - tt) % 12 in (5, 7):
        return 0.5
    if gm != tm and gt == ((tt + 3) % 12 if tm else (tt + 9) % 12):
        return 0.3
    if gm != tm and gt == tt:
        return 0.2
    return 0.0


def correlation(x, y):
    mx, my = sum(x) / 12, sum(y) / 12
    top = sum((a - mx) * (b - my) for a, b in zip(x, y))
    spread = math.sqrt(sum((a - mx) ** 2 for a in x) * sum((b - my) ** 2 for b in y))
    return top / spread if spread > 0 else 0.0


def profile_key(weights, profile):
    best, best_score = None, -2.0
    for minor, shape in ((False, profile[0]), (True, profile[1])):
        for tonic in range(12):
            score = correlation(weights, [shape[(pc - tonic) % 12] for pc in range(12)])
            if score > best_score:
                best, best_score = (tonic, minor), score
    return best


def shown(key):
    return "-" if key is None else SHOWN[key[0]] + ("m" if key[1] else "")


def files_in(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.lower().endswith((".mid", ".midi", ".mid.gz")):
                        yield os.path.join(folder, name)
        else:
            yield path


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tool, rows = sys.argv[1], []
    for path in files_in(sys.argv[2:]):
        with (gzip.open if path.endswith(".gz") else open)(path, "rb") as stream:
            data = stream.read()
        signatures = key_signatures(data)
        if not signatures or len(set(signatures)) != 1:
            continue
        truth = signature_key(*signatures[0])
        with tempfile.NamedTemporaryFile(suffix=".mid") as copy:
            copy.write(data)
            copy.flush()
            lines = subprocess.run([tool, "--midi", copy.name, "--key", "detect"], capture_output=True,
                                   text=True, check=False).stdout.splitlines()
        states = [json.loads(line) for line in lines]
        if not states or "detectedKey" not in states[-1]:
            continue
        weights = [0.0] * 12
        for state, after in zip(states, states[1:]):
            for note in state["notes"]:
                weights[note % 12] += after["time"] - state["time"]
        if not any(weights):
            continue
        guesses = {"orvane": parse_key(states[-1]["detectedKey"])}
        for name, profile in PROFILES.items():
            guesses[name] = profile_key(weights, profile)
        rows.append((os.path.basename(path), truth, guesses))
    if not rows:
        sys.exit("no file with one key signature throughout")
    columns = list(rows[0][2])
    print("file".ljust(32), "key ", " ".join(c[:12].ljust(12) for c in columns))
    for name, truth, guesses in rows:
        print(name[:32].ljust(32), shown(truth).ljust(4),
              " ".join(f"{shown(guesses[c]):4} {mirex(guesses[c], truth):3.1f}".ljust(12) for c in columns))
    print(f"{len(rows)} files; MIREX score (keys right):")
    for column in columns:
        scores = [mirex(guesses[column], truth) for _, truth, guesses in rows]
        right = sum(1 for score in scores if score == 1.0)
        print(f"  {column:20} {sum(scores) / len(scores):.3f} ({right}/{len(scores)})")


if __name__ == "__main__":
    main()
