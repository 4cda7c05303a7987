#!/usr/bin/env python3
"""Orvane on a Wayland session, under a headless weston compositor that
also runs XWayland: started as a desktop starts it (WAYLAND_DISPLAY and
DISPLAY set, QT_QPA_PLATFORM not), the real binary opens its window on the
X server, where the strip can be placed and Pin works; run natively on the
compositor, the controller disables Pin and says why (the controller tests
on the Wayland platform).

    e2e_wayland_test.py <path to orvane> <path to app_tests>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import SKIPPED, fail, wait_for  # noqa: E402

PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"


def require():
    for tool in ("weston", "Xwayland", "xdotool"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            sys.exit(SKIPPED)
    if not os.path.exists(PLUGIN):
        print("SKIP: Qt's Wayland platform plugin (qt6-wayland) is not installed")
        sys.exit(SKIPPED)


def main():
    if len(sys.argv) < 3:
        fail("usage: e2e_wayland_test.py <orvane> <app_tests>")
    require()
    orvane, app_tests = (os.path.abspath(path) for path in sys.argv[1:3])
    home = tempfile.mkdtemp(prefix="orvane-wayland-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_RUNTIME_DIR": runtime})
    log_path = os.path.join(home, "weston.log")
    processes = []
    try:
        with open(log_path, "w") as log:
            weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=wayland-orvane",
                                       "--xwayland", "--idle-time=0"], env=env, stdout=log,
                                      stderr=subprocess.STDOUT)
        processes.append(weston)

        def x_display():
            with open(log_path) as f:
                found = re.search(r"xserver listening on display (:\d+)", f.read())
            return found.group(1) if found else None
        display = wait_for(x_display, "weston and its XWayland display")
        session = dict(env, WAYLAND_DISPLAY="wayland-orvane", DISPLAY=display)

        # As a desktop starts it: on the X server of the session.
        app = subprocess.Popen([orvane], env=session, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        processes.append(app)

        def x_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"],
                                   env=session, capture_output=True, text=True, timeout=10)
            return found.stdout.split()[0] if found.stdout.split() else None
        wait_for(x_window, "the main window on XWayland", timeout=20)
        if app.poll() is not None:
            fail("orvane ended: " + app.stderr.read().decode(errors="replace"))

        # Natively on the compositor: the controller's own checks.
        native = dict(env, WAYLAND_DISPLAY="wayland-orvane", ORVANE_TEST_PLATFORM="wayland")
        # Under the sanitizers: the Wayland client library and the graphics
        # driver Qt's Wayland plugin loads keep allocations past exit, the
        # driver's from a library already unloaded, which no suppression
        # can name; leaks are checked everywhere else.
        if "ASAN_OPTIONS" in native:
            native["ASAN_OPTIONS"] += ":detect_leaks=0"
        run = subprocess.run([app_tests, "--gtest_filter=NativeWayland.*"], env=native,
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or "[  PASSED  ] 1 test" not in run.stdout:
            fail("the controller on native Wayland:\n" + run.stdout[-2000:] + run.stderr[-1000:])
        print("PASS")
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
