#!/usr/bin/env python3
"""The window under a real window manager (Xvfb and jwm): the zoom steps
grow the window and its canvas and are kept for the next run; the keyboard
panel keeps the place the user drags it to, across closing, reopening and
the next run, and opens just above the strip, never over it; the strip and
the panel are utility windows, which tiling window managers float; the
window keeps its size across language switches.

    e2e_window_test.py <path to orvane> [screenshot folder]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import SCREEN, XSession, fail, wait_for  # noqa: E402

PANEL_TITLE = "^Virtual Keyboard - Orvane$"


def window_type(x, window):
    return x.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", check=False)


def settled(x, window, want=None, timeout=5.0):
    """The window's client geometry once it stops changing (and equals want)."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        now = x.geometry(window)
        if now == last and (want is None or now == want):
            return now
        last = now
        time.sleep(0.2)
    return last


def toggle_panel(x, shown):
    x.run("xdotool", "key", "--clearmodifiers", "ctrl+k")
    if shown:
        return wait_for(lambda: x.find(PANEL_TITLE), "the keyboard panel")
    wait_for(lambda: not x.find(PANEL_TITLE), "the keyboard panel to close")
    return None


def check_language_keeps_the_size(x, main_window, start):
    _, _, width, height = start
    menu_bar = height - 520
    for language in ("zh", "en"):
        x.click(main_window, width - 70 + 14, menu_bar + 29 + 11)
        wait_for(lambda: "OrvaneLanguage=" + language in x.settings(), "the language " + language)
        time.sleep(0.5)
    after = settled(x, main_window)
    if after[2:] != start[2:]:
        fail("switching the language there and back left the window %dx%d, not %dx%d"
             % (after[2], after[3], start[2], start[3]))


def white_rows(shot, x, top, bottom):
    """How many rows of column x, from top to bottom, are the white keys' pure white."""
    return sum(1 for y in range(top, bottom) if all(c > 252 for c in shot.pixel(x, y)))


def check_zoom(x, main_window, start):
    left, top, width, height = start
    menu_bar = height - 520
    # Ctrl+= twice: 150 %; the piano's white keys are 1.5 times as tall.
    for _ in range(2):
        x.run("xdotool", "key", "--clearmodifiers", "ctrl+equal")
        time.sleep(0.4)
    want = (1380, menu_bar + 82 + 657)
    zoomed = wait_for(lambda: (lambda g: g if g[2:] == want else None)(x.geometry(main_window)),
                      "the window at 150 %%, %dx%d" % want)
    wait_for(lambda: "OrvaneZoom=150" in x.settings(), "the zoom setting")
    time.sleep(0.5)
    shot = x.screenshot("zoom_150")
    zl, zt, zw, zh = zoomed
    keys = white_rows(shot, zl + 12, zt + zh - 160, zt + zh)
    if abs(keys - 1.5 * white_rows_at_100[0]) > 3:
        fail("at 150 %% the white keys are %d rows high, not 1.5 x %d" % (keys, white_rows_at_100[0]))
    if zl < 0 or zt < 0 or zl + zw > SCREEN[0] or zt + zh > SCREEN[1]:
        fail("the zoomed window leaves the screen: %s" % (zoomed,))
    # Ctrl+- and Ctrl+0 go back; the strip stays at the zoom's height.
    x.run("xdotool", "key", "--clearmodifiers", "ctrl+minus")
    wait_for(lambda: "OrvaneZoom=125" in x.settings(), "125 %")
    x.run("xdotool", "key", "--clearmodifiers", "ctrl+0")
    wait_for(lambda: "OrvaneZoom=100" in x.settings(), "100 %")
    x.run("xdotool", "key", "--clearmodifiers", "ctrl+equal")
    wait_for(lambda: "OrvaneZoom=125" in x.settings(), "125 % again")


white_rows_at_100 = [0]


def check_panel_keeps_its_place(x, main_window):
    left, top, _, height = x.geometry(main_window)
    panel = toggle_panel(x, True)
    if "_NET_WM_WINDOW_TYPE_UTILITY" not in window_type(x, panel):
        fail("the keyboard panel is not a utility window: " + window_type(x, panel))
    # Dragged to the main window's top-left corner, away from the chord.
    x.run("xdotool", "windowmove", panel, str(left + 30), str(top + 40))
    moved = settled(x, panel)
    if abs(moved[0] - (left + 30)) > 12 or abs(moved[1] - (top + 40)) > 40:
        fail("the window manager did not move the panel: %s" % (moved,))
    toggle_panel(x, False)
    panel = toggle_panel(x, True)
    again = settled(x, panel, moved)
    if again != moved:
        fail("reopened, the panel is at %s, not where it was put, %s" % (again, moved))
    return (moved[0] - left, moved[1] - (top + height))


def check_panel_above_the_strip(x, main_window, menu_bar):
    _, _, width, _ = x.geometry(main_window)
    x.click(main_window, width - 158 + 16, menu_bar + 29 + 12)
    strip = wait_for(lambda: (lambda g: g if g[3] == 100 else None)(x.geometry(main_window)),
                     "the strip interface")
    if "_NET_WM_WINDOW_TYPE_UTILITY" not in window_type(x, main_window):
        fail("the strip is not a utility window: " + window_type(x, main_window))
    panel = wait_for(lambda: x.find(PANEL_TITLE), "the keyboard panel over the strip")
    time.sleep(0.8)
    px, py, pw, ph = settled(x, panel)
    # Its frame's lower border included, the panel ends above the strip.
    if py + ph > strip[1]:
        fail("the panel (%d..%d) covers the strip from %d" % (py, py + ph, strip[1]))
    if strip[1] - (py + ph) > 16:
        fail("the panel ends %d pixels above the strip, not just above it" % (strip[1] - py - ph))
    if abs(px + pw // 2 - SCREEN[0] // 2) > 12:
        fail("the panel is not centred over the strip: %d..%d" % (px, px + pw))


def main():
    if len(sys.argv) < 2:
        fail("usage: e2e_window_test.py <orvane> [screenshot folder]")
    binary = os.path.abspath(sys.argv[1])
    with XSession(sys.argv[2] if len(sys.argv) > 2 else None) as x:
        x.start(binary)
        main_window = wait_for(lambda: x.find("^Orvane$"), "the main window")
        start = settled(x, main_window)
        shot = x.screenshot("start")
        white_rows_at_100[0] = white_rows(shot, start[0] + 8, start[1] + start[3] - 110,
                                          start[1] + start[3])
        check_language_keeps_the_size(x, main_window, start)
        check_zoom(x, main_window, start)
        x.run("xdotool", "key", "--clearmodifiers", "ctrl+0")
        wait_for(lambda: "OrvaneZoom=100" in x.settings(), "100 % before the panel")
        settled(x, main_window)
        offset = check_panel_keeps_its_place(x, main_window)
        check_panel_above_the_strip(x, main_window, start[3] - 520)
        x.screenshot("strip_with_panel")
        x.quit()
        if "OrvaneKeyboardPanelOffset=" not in x.settings():
            fail("the panel's place was not stored: " + x.settings())

        # The next run opens the panel at the same place over the window,
        # and the window at the zoom it was left at.
        with open(x.settings_file, encoding="utf-8") as f:
            kept = f.read().replace("OrvaneZoom=100", "OrvaneZoom=125")
        with open(x.settings_file, "w", encoding="utf-8") as f:
            f.write(kept)
        x.start(binary)
        main_window = wait_for(lambda: x.find("^Orvane$"), "the main window again")
        left, top, width, height = settled(x, main_window)
        if width != 1150:
            fail("the next run opens %d wide, not 1150 at the stored 125 %%" % width)
        panel = toggle_panel(x, True)
        px, py, _, _ = settled(x, panel)
        if (px - left, py - (top + height)) != offset:
            fail("in the next run the panel is at offset %s, not %s"
                 % ((px - left, py - (top + height)), offset))
        x.quit()
        print("PASS")


if __name__ == "__main__":
    main()
