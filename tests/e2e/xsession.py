"""A real X server with a small window manager, for end-to-end tests of
the orvane binary: Xvfb on a free display, jwm, xdotool for input and
ImageMagick's import for screenshots."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

ACCENT = (219, 61, 43)        # the accent colour, 0.86 0.24 0.17
INK = (31, 31, 28)            # chord symbol ink, 0.12 0.12 0.11
ORANGE = (255, 149, 0)        # the update button's "new version" tint
SCREEN = (1600, 1000)
SKIPPED = 77


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            sys.exit(SKIPPED)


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


class XSession:
    def __init__(self, shots=None):
        require("Xvfb", "jwm", "xdotool", "xwininfo", "import")
        self.shots = shots
        self.home = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update({"XDG_CONFIG_HOME": os.path.join(self.home, "config"), "HOME": self.home,
                         "XDG_RUNTIME_DIR": self.home, "QT_QPA_PLATFORM": "xcb"})
        self.processes = []
        self.app = None

    @property
    def settings_file(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], "Orvane", "Orvane.ini")

    def __enter__(self):
        # Let the server pick a free display and tell us its number.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                fail("Xvfb did not start")
            display += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + display.decode().strip()
        self.processes.append(subprocess.Popen(["jwm"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def run(self, *args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            fail("%s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout.strip()

    def start(self, binary, extra_env=None, args=()):
        env = dict(self.env)
        env.update(extra_env or {})
        self.app = subprocess.Popen([binary, *args], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        self.processes.append(self.app)
        return self.app

    def quit(self):
        """Ctrl+Q; the program must end with status 0."""
        self.run("xdotool", "key", "--clearmodifiers", "ctrl+q")
        try:
            status = self.app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("Ctrl+Q did not quit")
        if status != 0:
            fail("orvane exited with %d: %s" % (status, self.app.stderr.read().decode(errors="replace")))

    def windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name, check=False)
        return out.split()

    def find(self, name):
        found = self.windows(name)
        return found[0] if found else None

    def geometry(self, window):
        """The window's client area in root coordinates: x, y, width, height."""
        out = self.run("xwininfo", "-id", window)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(int(x)), str(int(y)), "click", "1")

    def screenshot(self, name):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=20).stdout
        if self.shots:
            with open(os.path.join(self.shots, name + ".ppm"), "wb") as f:
                f.write(data)
        return Screenshot(data)

    def settings(self):
        try:
            with open(self.settings_file, encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""
