"""The real orvane binary over hostile settings files: each start sets the
file aside as Orvane.ini.bad (kept whole) within a few seconds and the
program comes up with its defaults instead of crashing or hanging."""

import os
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def deep_variant(path):
    with open(path, "w") as f:
        f.write("[General]\nOrvaneLanguage=@Variant(" + "\\0\\0\\0\\t" * 60000 + ")\n")


def fifo(path):
    os.mkfifo(path)


def directory(path):
    os.mkdir(path)


def link_loop(path):
    os.symlink(path + ".other", path)
    os.symlink(path, path + ".other")


def huge(path):
    with open(path, "wb") as f:
        f.truncate(100 * 1024 * 1024)  # sparse


def junk(path):
    with open(path, "wb") as f:
        f.write(bytes((i * 131 + 7) % 256 for i in range(4096)))


def contents(path):
    """What a check can compare: a regular file's bytes, else its type."""
    if os.path.islink(path):
        return ("link", os.readlink(path))
    if os.path.isdir(path):
        return ("directory",)
    if not os.path.isfile(path):
        return ("special", os.stat(path).st_mode)
    if os.path.getsize(path) > 2 * 1024 * 1024:
        return ("size", os.path.getsize(path))
    with open(path, "rb") as f:
        return ("bytes", f.read())


def start_over(binary, make):
    home = tempfile.mkdtemp(prefix="orvane-hostile-")
    folder = os.path.join(home, "config", "Orvane")
    os.makedirs(folder)
    settings = os.path.join(folder, "Orvane.ini")
    make(settings)
    before = contents(settings)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_RUNTIME_DIR": home, "QT_QPA_PLATFORM": "offscreen",
                "ORVANE_UPDATE_URL": "https://127.0.0.1:9/"})
    log = open(os.path.join(home, "stderr.txt"), "w+")
    app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        bad = settings + ".bad"
        deadline = time.monotonic() + 10
        while not os.path.lexists(bad):
            if app.poll() is not None:
                fail("%s: orvane exited with %d" % (make.__name__, app.returncode))
            if time.monotonic() > deadline:
                fail("%s: no Orvane.ini.bad after 10 s" % make.__name__)
            time.sleep(0.05)
        time.sleep(1.5)  # the window is up and stays up
        if app.poll() is not None:
            fail("%s: orvane exited with %d after setting the file aside" % (make.__name__, app.returncode))
        if contents(bad) != before:
            fail("%s: Orvane.ini.bad does not hold the original file" % make.__name__)
        log.seek(0)
        if "set aside" not in log.read():
            fail("%s: nothing said on standard error" % make.__name__)
    finally:
        app.terminate()
        try:
            app.wait(timeout=5)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
        subprocess.run(["rm", "-rf", home])
    print("ok: %s" % make.__name__)


def main():
    binary = sys.argv[1]
    for make in (deep_variant, fifo, directory, link_loop, huge, junk):
        start_over(binary, make)


if __name__ == "__main__":
    main()
