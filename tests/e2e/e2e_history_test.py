#!/usr/bin/env python3
"""End-to-end run of the chord history in a real X server.

Plays C major on the keyboard panel and finds it in the chord history
window; then starts again with a MIDI file on the command line, whose
chords fill the window, and copies a chord with Ctrl+C and Ctrl+Shift+C
through the real X clipboard (when xclip is installed).

    e2e_history_test.py <path to orvane>
"""

import os
import shutil
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, fail, wait_for  # noqa: E402


def midi_file():
    """Format 0, 96 ticks a quarter at 120 BPM: C major for two beats, then
    D minor for two, with a drum note on channel 10 that is left out."""
    def delta(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert(0, 0x80 | (value & 0x7F))
            value >>= 7
        return bytes(out)
    events = b""
    for tick, data in [(0, [0x90, 60, 90]), (0, [0x90, 64, 90]), (0, [0x90, 67, 90]),
                       (0, [0x99, 36, 100]),
                       (192, [0x80, 60, 0]), (0, [0x80, 64, 0]), (0, [0x80, 67, 0]),
                       (0, [0x90, 62, 90]), (0, [0x90, 65, 90]), (0, [0x90, 69, 90]),
                       (192, [0x80, 62, 0]), (0, [0x80, 65, 0]), (0, [0x80, 69, 0])]:
        events += delta(tick) + bytes(data)
    events += delta(0) + bytes([0xFF, 0x2F, 0x00])
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
            + b"MTrk" + struct.pack(">I", len(events)) + events)


def main():
    if len(sys.argv) < 2:
        fail("usage: e2e_history_test.py <orvane>")
    binary = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="orvane-e2e-midi-")
    song = os.path.join(folder, "two chords.mid")
    with open(song, "wb") as f:
        f.write(midi_file())
    clipboard = shutil.which("xclip") is not None
    try:
        with XSession() as x:
            def copied():
                return x.run("xclip", "-o", "-selection", "clipboard", check=False)

            # Live: C major held on the keyboard panel for half a second.
            x.start(binary)
            main_window = wait_for(lambda: x.find("^Orvane$"), "the main window")
            time.sleep(1.0)
            x.run("xdotool", "key", "--clearmodifiers", "ctrl+k")
            wait_for(lambda: x.find("^Virtual Keyboard - Orvane$"), "the keyboard panel")
            time.sleep(0.5)
            x.run("xdotool", "keydown", "a", "keydown", "d", "keydown", "g")
            time.sleep(0.6)
            x.run("xdotool", "keyup", "a", "keyup", "d", "keyup", "g")
            time.sleep(0.3)
            x.run("xdotool", "key", "--clearmodifiers", "ctrl+k")
            time.sleep(0.5)
            if clipboard:
                x.run("xdotool", "windowactivate", "--sync", main_window)
                x.run("xdotool", "key", "--clearmodifiers", "ctrl+c")
                wait_for(lambda: copied() == "Cmaj" or None, "Cmaj on the clipboard")
            x.run("xdotool", "key", "--clearmodifiers", "ctrl+h")
            history = wait_for(lambda: x.find("^Chord History"), "the chord history window")
            if clipboard:
                time.sleep(0.5)
                x.run("xdotool", "windowactivate", "--sync", history)
                x.run("xdotool", "key", "--clearmodifiers", "Home", "ctrl+c")
                wait_for(lambda: copied().endswith("\tCmaj\tC E G") or None, "the history row copied")
            x.quit()

            # A file on the command line opens into the history window.
            x.start(binary, args=[song])
            history = wait_for(lambda: x.find("^Chord History .*two chords.mid"),
                               "the history window of the file")
            main_window = wait_for(lambda: x.find("^Orvane$"), "the main window")
            if clipboard:
                time.sleep(1.0)
                x.run("xdotool", "windowactivate", "--sync", history)
                x.run("xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c")
                wait_for(lambda: copied() == "1:1\tCmaj\tC E G\n1:3\tDm\tD F A" or None,
                         "the file's chords copied")
                # The second chord chosen shows on the main window.
                x.run("xdotool", "key", "--clearmodifiers", "End")
                time.sleep(0.3)
                x.run("xdotool", "windowactivate", "--sync", main_window)
                x.run("xdotool", "key", "--clearmodifiers", "ctrl+shift+c")
                wait_for(lambda: copied() == "Dm \u2014 D F A" or None, "Dm with its notes copied")
            x.quit()

            # A name that is not UTF-8 opens by its bytes, as the system gives them.
            latin = os.path.join(os.fsencode(folder), b"caf\xe9.mid")
            shutil.copyfile(song, latin)
            x.start(binary, args=[latin])
            wait_for(lambda: x.find("^Chord History .*caf.*\\.mid$"), "the history window of caf\\xe9.mid")
            x.quit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("PASS" if clipboard else "PASS (no xclip: the clipboard was not checked)")


if __name__ == "__main__":
    main()
