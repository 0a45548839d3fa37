#!/usr/bin/python3
"""Drives the real KD700PCSW program at 800 x 600, its least window size, on
the analysis page (with -dev, which adds the Snapshots and Info buttons): the
side bar's buttons scroll, so that the last of them, Info, is reached and
opens its page; the Param, Visualization, Config and Tools pages scroll with
the wheel. On the Info page the light green of the rows that report no fault
stands out from their dark green by at least 4.5 : 1 (the relative luminance
and contrast ratio of the web accessibility guidelines, computed here from the
screenshot's pixels).

usage: small_window_program_test.py PROGRAM TOOLS_DIR

Screenshots go to KD_SCREENSHOT_DIR when it is set (tests/pc/program_driver.py).
"""
import os
import sys

import numpy

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import geometry, run, wait_for, window_name  # noqa: E402

# The Info page's cells for a value without fault.
GOOD_BACKGROUND = (0, 102, 0)


def luminance(colour):
    def linear(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class SmallWindowTest(ProgramCase):
    def shot(self, name):
        return transfer.screen(self.screenshot(name))

    def wheel(self, point, button, times=15):
        run("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]))
        for _ in range(times):
            run("xdotool", "click", button)
        self.assert_at_rest()

    def test_every_page_is_reached_and_scrolls_at_the_least_window_size(self):
        program = self.start(["-dev", "-in", self.scan])
        window = wait_for(lambda: (lambda w: w if w and " - " in window_name(w) else None)(program.main_window(5)),
                          120)
        self.assertTrue(window, "no scan window")
        self.assertTrue(program.at_rest())
        x, y, width, height = geometry(window)
        self.assertLessEqual((width, height), (800, 600))
        # The side bar's buttons: a column at the left, below the readings.
        column = (x + 60, y + height - 150)
        start = self.shot("start")
        self.wheel(column, "5")
        scrolled = self.shot("column_scrolled")
        band = (slice(y + 170, y + height - 30), slice(x, x + 110))
        self.assertGreater((start[band] != scrolled[band]).any(axis=2).sum(), 2000, "the buttons did not scroll")
        # The last button, Info, lies at the column's foot.
        transfer.click((x + 50, y + height - 60))
        self.assertTrue(program.at_rest())

        def info_shown():
            pixels = self.shot("info")
            good = (pixels == GOOD_BACKGROUND).all(axis=2)
            return (pixels, good) if good.sum() > 200 else None

        found = wait_for(info_shown, 30, 0.5)
        self.assertTrue(found, "no Info page with rows of no fault")
        pixels, good = found
        rows, cols = numpy.nonzero(good)
        cells = pixels[rows.min():rows.max() + 1, cols.min():cols.max() + 1].reshape(-1, 3)
        greens = [tuple(int(v) for v in p) for p in cells if p[1] > 150 and p[0] < 100 and p[2] < 100]
        self.assertTrue(greens, "no light green text on the dark green")
        text = max(greens, key=luminance)
        self.assertGreaterEqual(contrast(text, GOOD_BACKGROUND), 4.5, text)

        # Back up the column, then each page the first four buttons open.
        self.wheel(column, "4")
        for index, name in enumerate(("param", "visualization", "config", "tools")):
            transfer.click((x + 50, y + 195 + 55 * index + 25))
            self.assertTrue(program.at_rest())
            # Over the labels: a slider or a choice would take the wheel.
            page = (x + 140, y + height - 120)
            before = self.shot(name)
            self.wheel(page, "5")
            after = self.shot(name + "_scrolled")
            area = (slice(y + 170, y + height - 30), slice(x + 115, x + 430))
            self.assertGreater((before[area] != after[area]).any(axis=2).sum(), 2000, f"{name} did not scroll")
            self.wheel(page, "4")
        self.close(program, window)


if __name__ == "__main__":
    main()
