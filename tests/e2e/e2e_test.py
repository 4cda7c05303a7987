#!/usr/bin/env python3
"""End-to-end run of the real orvane binary in a real X server.

Opens the keyboard panel with Ctrl+K, plays C major on the computer
keyboard, checks a screenshot, switches to the strip and to Chinese, and
quits with Ctrl+Q.

    e2e_test.py <path to orvane> [screenshot folder]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import ACCENT, INK, SCREEN, XSession, fail, wait_for  # noqa: E402


def main():
    if len(sys.argv) < 2:
        fail("usage: e2e_test.py <orvane> [screenshot folder]")
    binary = os.path.abspath(sys.argv[1])
    with XSession(sys.argv[2] if len(sys.argv) > 2 else None) as x:
        x.start(binary)
        main_window = wait_for(lambda: x.find("^Orvane$"), "the main window")
        time.sleep(1.0)
        left, top, width, height = x.geometry(main_window)
        if width < 920 or height < 520:
            fail("main window is %dx%d" % (width, height))

        # Ctrl+K straight after launch: the canvas has the focus.
        x.run("xdotool", "key", "--clearmodifiers", "ctrl+k")
        panel = wait_for(lambda: x.find("^Virtual Keyboard - Orvane$"), "the keyboard panel")
        time.sleep(0.5)
        x.run("xdotool", "keydown", "a", "keydown", "d", "keydown", "g")
        time.sleep(1.5)
        shot = x.screenshot("chord")
        px, py, pw, ph = x.geometry(panel)
        # The panel lights its three keys in the accent colour.
        if shot.count(ACCENT, (px, py, px + pw, py + ph)) < 500:
            fail("the panel does not light the played keys")
        # The canvas above the panel: the root chip in the accent colour and
        # the chord symbol in ink.
        if shot.count(ACCENT, (left, top + 90, left + width, py)) < 100:
            fail("no accent colour for the root in the chord area")
        if shot.count(INK, (left + width // 2, top + 90, left + width, py)) < 100:
            fail("no chord symbol drawn")
        x.run("xdotool", "keyup", "a", "keyup", "d", "keyup", "g")

        # The strip: the layout button sits 158 points from the right edge,
        # 53 from the top of the content (below the menu bar).
        menu_bar = height - 520
        x.click(main_window, width - 158 + 16, menu_bar + 29 + 12)

        def strip_shown():
            g = x.geometry(main_window)
            return g if g[3] == 100 else None
        _, _, strip_width, _ = wait_for(strip_shown, "the strip interface")
        if strip_width != SCREEN[0]:
            fail("strip is %d wide on a %d-wide screen" % (strip_width, SCREEN[0]))
        time.sleep(0.5)
        strip_shot = x.screenshot("strip")
        # The open panel is still shown above the strip.
        if "IsViewable" not in x.run("xwininfo", "-id", panel):
            fail("the keyboard panel disappeared with the interface change")
        px, py, pw, ph = x.geometry(panel)
        if strip_shot.count((255, 255, 255), (px, py, px + pw, py + ph), tolerance=4) < 2000:
            fail("the keyboard panel is not drawn over the strip")

        # The language button is the first control of the left module.
        w = strip_width
        module_left = min(300, 0.24 * w)
        module_right = min(500, max(400, 0.3 * w))
        centre = min(950, max(560, w - module_left - module_right))
        margin = max(0, (w - (module_left + centre + module_right)) // 2)
        s = min(1.0, max(0.86, module_left / 300.0))
        x.click(main_window, margin + 10 + 14 * s, 100 - 17 - 13)
        wait_for(lambda: "OrvaneLanguage=zh" in x.settings(), "the language setting")
        time.sleep(0.5)
        x.screenshot("strip_zh")

        x.quit()
        print("PASS")


if __name__ == "__main__":
    main()
