#!/usr/bin/env python3
"""The window as a screen reader meets it: the real orvane binary under Xvfb
and jwm, read over the AT-SPI accessibility bus of a private D-Bus session.
The header controls carry names and descriptions, Tab walks through them,
Alt+O opens the menu, the canvas names the chord typed on the keyboard
panel, announcing each change with a name-change event, and a typed note
stops when the main window takes the focus.

Usage: e2e_accessibility_test.py path/to/orvane"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import SKIPPED, XSession, fail, wait_for  # noqa: E402

# The AT-SPI client comes from the system's Python (python3-gi,
# gir1.2-atspi-2.0); the bus from a D-Bus session of this test's own.
if not os.environ.get("ORVANE_A11Y_SESSION"):
    if shutil.which("dbus-run-session") is None or not os.path.exists("/usr/bin/python3"):
        print("SKIP: dbus-run-session is not installed")
        sys.exit(SKIPPED)
    os.environ["ORVANE_A11Y_SESSION"] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", "/usr/bin/python3",
                                   os.path.abspath(__file__)] + sys.argv[1:])

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError):
    print("SKIP: the AT-SPI client (python3-gi, gir1.2-atspi-2.0) is not installed")
    sys.exit(SKIPPED)

# Header controls: role, name, description, as in English at start without
# a MIDI sequencer.
CONTROLS = [
    ("push button", "Language", "Switch to Chinese"),
    ("push button", "Check for Updates", "Check for Updates"),
    ("check box", "Virtual Keyboard", "Show Virtual Keyboard (Ctrl+K)"),
    ("check box", "Interface", "Switch to Strip Interface"),
    ("check box", "Keep Window on Top", "Keep Window on Top"),
    ("combo box", "Key: Auto",
     "Choose a major or minor key. Auto spells the current notes without a key signature."),
]
SILENT = "No notes sounding"
C_MAJOR = "Cmaj, Major, Root position"


def nodes(node, depth=0):
    yield node
    if depth > 12:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from nodes(child, depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Orvane":
            return app
    return None


def find(app, predicate):
    for node in nodes(app):
        try:
            if predicate(node):
                return node
        except GLib.Error:
            continue
    return None


def focused(app):
    node = find(app, lambda n: n.get_state_set().contains(Atspi.StateType.FOCUSED))
    return node.get_name() if node else None


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def main():
    binary = sys.argv[1]
    with XSession() as x:
        os.environ["DISPLAY"] = x.env["DISPLAY"]
        x.start(binary, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        wait_for(lambda: x.find("^Orvane$"), "the main window")
        app = wait_for(application, "orvane on the accessibility bus", 15)

        # Every header control: its name and its description.
        for role, name, description in CONTROLS:
            node = wait_for(lambda: find(app, lambda n: n.get_name() == name
                                         and n.get_role_name() == role), "the control " + name)
            if node.get_description() != description:
                fail("%s is described as %r" % (name, node.get_description()))
        midi = find(app, lambda n: n.get_role_name() == "combo box" and n.get_name() == "All Devices")
        if midi is None or "snd-seq" not in midi.get_description() and "DAW" not in midi.get_description():
            fail("the input menu has no useful description")

        # The silent canvas says so.
        canvas = wait_for(lambda: find(app, lambda n: n.get_name() == SILENT), "the silent canvas")

        # Tab from the canvas walks the header from the left (past the input
        # menu while it is disabled, as it is without a sequencer).
        wait_for(lambda: focused(app) == SILENT, "the canvas to have the focus")
        order = ["All Devices", "Key: Auto", "Virtual Keyboard", "Interface"]
        if not midi.get_state_set().contains(Atspi.StateType.ENABLED):
            order = order[1:]
        walked = []
        for _ in range(3):
            x.run("xdotool", "key", "Tab")
            pump(0.4)
            walked.append(focused(app))
        if walked != order[:3]:
            fail("Tab visits %r" % walked)
        x.run("xdotool", "key", "shift+Tab", "shift+Tab", "shift+Tab")
        wait_for(lambda: focused(app) == SILENT, "Shift+Tab back to the canvas")

        # Alt+O opens the menu.
        x.run("xdotool", "key", "alt+o")
        item = wait_for(lambda: find(app, lambda n: n.get_name() == "Toggle Screen Keyboard"),
                        "the menu's first item")
        wait_for(lambda: item.get_state_set().contains(Atspi.StateType.SHOWING), "the open menu", 5)
        x.run("xdotool", "key", "Escape", "Escape")
        pump(0.5)

        # A chord typed on the panel: the canvas's name follows, with an event.
        changes = []

        def changed(event):
            if event.source is not None and event.type.startswith("object:property-change:accessible-name"):
                changes.append(event.source.get_name())

        listener = Atspi.EventListener.new(changed)
        listener.register("object:property-change:accessible-name")
        x.run("xdotool", "key", "--clearmodifiers", "ctrl+k")
        wait_for(lambda: len(x.windows("Virtual Keyboard")) > 0, "the keyboard panel")
        time.sleep(0.5)
        x.run("xdotool", "keydown", "a", "keydown", "d", "keydown", "g")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and C_MAJOR not in changes:
            pump(0.1)
        x.run("xdotool", "keyup", "a", "keyup", "d", "keyup", "g")
        if C_MAJOR not in changes:
            fail("no name-change event with %r (saw %r; the canvas reads %r)"
                 % (C_MAJOR, changes, canvas.get_name()))
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and (not changes or changes[-1] != SILENT):
            pump(0.1)
        if changes[-1] != SILENT or canvas.get_name() != SILENT:
            fail("released keys leave the canvas reading %r" % canvas.get_name())

        # A key held in the panel while the main window is clicked: its
        # note stops with the click, not never.
        x.run("xdotool", "keydown", "a")
        wait_for(lambda: canvas.get_name() != SILENT, "the held key to sound")
        main_window = x.find("^Orvane$")
        left, top, width, height = x.geometry(main_window)
        x.click(main_window, width // 2, 150)  # above the panel
        wait_for(lambda: canvas.get_name() == SILENT, "the click to release the typed note", 5)
        x.run("xdotool", "keyup", "a")
        listener.deregister("object:property-change:accessible-name")
        x.quit()
    print("PASS")


if __name__ == "__main__":
    main()
