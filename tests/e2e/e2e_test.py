#!/usr/bin/env python3
"""End-to-end run of the real orvane binary in a real X server.

Starts Xvfb and the jwm window manager, launches orvane with a fresh
settings folder, opens the keyboard panel with Ctrl+K, plays C major on the
computer keyboard, checks a screenshot, switches to the strip and to
Chinese, and quits with Ctrl+Q.

    e2e_test.py <path to orvane> [screenshot folder]
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ACCENT = (219, 61, 43)        # the accent colour, 0.86 0.24 0.17
INK = (31, 31, 28)            # chord symbol ink, 0.12 0.12 0.11
SCREEN = (1600, 1000)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(*args, env=None, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=20)
    if check and result.returncode != 0:
        fail("%s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout.strip()


def wait_for(predicate, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


class Screenshot:
    """The root window as a binary PPM (P6, 8 bits per channel)."""

    def __init__(self, data):
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            end = position
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[position:end])
            position = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            fail("unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[position + 1:]

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def count(self, colour, box, tolerance=12):
        x0, y0, x1, y1 = box
        found = 0
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                p = self.pixel(x, y)
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    found += 1
        return found


def main():
    if len(sys.argv) < 2:
        fail("usage: e2e_test.py <orvane> [screenshot folder]")
    binary = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "jwm", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            sys.exit(77)

    home = tempfile.mkdtemp(prefix="orvane-e2e-")
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.update({"XDG_CONFIG_HOME": os.path.join(home, "config"), "HOME": home,
                "XDG_RUNTIME_DIR": home, "QT_QPA_PLATFORM": "xcb"})
    processes = []

    def cleanup():
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(home, ignore_errors=True)

    try:
        # Let the server pick a free display and tell us its number.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        processes.append(xvfb)
        os.close(write_end)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                fail("Xvfb did not start")
            display += chunk
        os.close(read_end)
        env["DISPLAY"] = ":" + display.decode().strip()

        processes.append(subprocess.Popen(["jwm"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        app = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        processes.append(app)

        def find(name):
            out = run("xdotool", "search", "--onlyvisible", "--name", name, env=env, check=False)
            return out.split()[0] if out else None

        def geometry(window):
            out = run("xdotool", "getwindowgeometry", "--shell", window, env=env)
            values = dict(line.split("=") for line in out.splitlines())
            return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

        def screenshot(name):
            data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env,
                                  capture_output=True, timeout=20).stdout
            if shots:
                with open(os.path.join(shots, name + ".ppm"), "wb") as f:
                    f.write(data)
            return Screenshot(data)

        main_window = wait_for(lambda: find("^Orvane$"), "the main window")
        time.sleep(1.0)
        x, y, width, height = geometry(main_window)
        if width < 920 or height < 520:
            fail("main window is %dx%d" % (width, height))

        # Ctrl+K straight after launch: the canvas has the focus.
        run("xdotool", "key", "--clearmodifiers", "ctrl+k", env=env)
        panel = wait_for(lambda: find("^Virtual Keyboard - Orvane$"), "the keyboard panel")
        time.sleep(0.5)
        run("xdotool", "keydown", "a", "keydown", "d", "keydown", "g", env=env)
        time.sleep(1.5)
        shot = screenshot("chord")
        px, py, pw, ph = geometry(panel)
        # The panel lights its three keys in the accent colour.
        if shot.count(ACCENT, (px, py, px + pw, py + ph)) < 500:
            fail("the panel does not light the played keys")
        # The canvas above the panel: the root chip in the accent colour and
        # the chord symbol in ink.
        canvas_box = (x, y + 90, x + width, py)
        if shot.count(ACCENT, canvas_box) < 100:
            fail("no accent colour for the root in the chord area")
        if shot.count(INK, (x + width // 2, y + 90, x + width, py)) < 100:
            fail("no chord symbol drawn")
        run("xdotool", "keyup", "a", "keyup", "d", "keyup", "g", env=env)

        # The strip: the layout button sits 158 points from the right edge,
        # 53 from the top of the content (below the menu bar).
        menu_bar = height - 520
        run("xdotool", "mousemove", "--window", main_window, str(width - 158 + 16),
            str(menu_bar + 29 + 12), "click", "1", env=env)
        def strip_shown():
            g = geometry(main_window)
            return g if g[3] == 100 else None
        sx, sy, sw, sh = wait_for(strip_shown, "the strip interface")
        if sw != SCREEN[0]:
            fail("strip is %d wide on a %d-wide screen" % (sw, SCREEN[0]))
        time.sleep(0.5)
        screenshot("strip")

        # The language button is the first control of the left module.
        s = min(1.0, max(0.86, min(300.0, 0.24 * sw) / 300.0))
        left = max(0, (sw - (min(300, 0.24 * sw) + min(950, max(560, sw - min(300, 0.24 * sw) - min(500, max(400, 0.3 * sw)))) + min(500, max(400, 0.3 * sw)))) // 2)
        run("xdotool", "mousemove", "--window", main_window, str(int(left + 10 + 14 * s)),
            str(100 - 17 - 13), "click", "1", env=env)
        settings = os.path.join(env["XDG_CONFIG_HOME"], "Orvane", "Orvane.ini")

        def chinese_stored():
            try:
                with open(settings, encoding="utf-8") as f:
                    return "OrvaneLanguage=zh" in f.read()
            except OSError:
                return False
        wait_for(chinese_stored, "the language setting")
        time.sleep(0.5)
        screenshot("strip_zh")

        run("xdotool", "key", "--clearmodifiers", "ctrl+q", env=env)
        try:
            status = app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("Ctrl+Q did not quit")
        if status != 0:
            fail("orvane exited with %d: %s" % (status, app.stderr.read().decode(errors="replace")))
        print("PASS")
    finally:
        cleanup()


if __name__ == "__main__":
    main()
