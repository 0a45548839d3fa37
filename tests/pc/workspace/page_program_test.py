#!/usr/bin/python3
"""Drives the real KD700PCSW program on the analysis page: opens the
reflector scan, clicks the top view with xdotool and checks on screenshots
(ImageMagick's import, raw pixels read with numpy) that the crosshair moved
to the clicked column.

usage: page_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys
import tempfile
import time
import unittest

import numpy

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import program_driver  # noqa: E402
from program_driver import Program, run  # noqa: E402

PROGRAM = None
TOOLS = None


def screenshot(folder, name):
    """The screen's pixels as rows of RGB values."""
    path = program_driver.screenshot(folder, name)
    size = run("identify", "-format", "%w %h", path, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = run("convert", path, "-depth", "8", "rgb:-", check=True, text=False).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3).astype(int)


def scan_area(pixels):
    """Bounding box (top, left, bottom, right) of the dark-blue scan images."""
    blue = (pixels[:, :, 0] < 40) & (pixels[:, :, 1] < 40) & (pixels[:, :, 2] > 100)
    rows = numpy.nonzero(blue.sum(axis=1) > 50)[0]
    cols = numpy.nonzero(blue.sum(axis=0) > 50)[0]
    if len(rows) == 0 or len(cols) == 0:
        return None
    return rows[0], cols[0], rows[-1], cols[-1]


def crosshair_columns(pixels, top, bottom):
    # The crosshair is magenta, smoothed over two pixels.
    part = pixels[top:bottom]
    magenta = (part[:, :, 0] > 200) & (part[:, :, 2] > 200) & (part[:, :, 1] < 200)
    near = magenta.sum(axis=0)
    return set(numpy.nonzero(near > (bottom - top) // 3)[0])


class AnalysisPage(unittest.TestCase):
    def test_click_on_the_top_view_moves_the_crosshair(self):
        with tempfile.TemporaryDirectory() as folder:
            scan = os.path.join(folder, "reflectors.zscan")
            run(sys.executable, os.path.join(TOOLS, "make_reflector_scan.py"), scan, check=True)
            program = Program(PROGRAM, folder, ["-in", scan])
            try:
                area = None
                end = time.monotonic() + 90
                while area is None and time.monotonic() < end:
                    time.sleep(1)
                    area = scan_area(screenshot(folder, "before"))
                self.assertIsNotNone(area, "the scan never showed")
                time.sleep(2)
                before = screenshot(folder, "before")
                top, left, bottom, right = scan_area(before)
                # The top view fills the upper left of the 2D view; its columns
                # of the crosshair before the click.
                x = left + (right - left) * 45 // 100
                y = top + (bottom - top) * 40 // 100
                self.assertNotIn(x, crosshair_columns(before, top, top + (bottom - top) * 3 // 4))
                run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1", check=True)
                time.sleep(2)
                after = screenshot(folder, "after")
                columns = crosshair_columns(after, top, top + (bottom - top) * 3 // 4)
                self.assertTrue(any(abs(c - x) <= 2 for c in columns), sorted(columns))
            finally:
                program.process.terminate()
                program.wait_exit(30)


if __name__ == "__main__":
    PROGRAM, TOOLS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
