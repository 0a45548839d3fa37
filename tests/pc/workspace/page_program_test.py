#!/usr/bin/python3
"""Drives the real KD700PCSW program on the analysis page: opens the
reflector scan, clicks the top view with xdotool and checks on screenshots
(ImageMagick's import, raw pixels read with numpy) that the crosshair moved
to the clicked column.

usage: page_program_test.py PROGRAM TOOLS_DIR
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import numpy

PROGRAM = None
TOOLS = None
TITLE = "KD 700"


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, **kw)


def screenshot(folder, name):
    path = os.path.join(folder, name + ".png")
    run("import", "-window", "root", path, check=True)
    size = run("identify", "-format", "%w %h", path, check=True).stdout.decode().split()
    width, height = int(size[0]), int(size[1])
    raw = run("convert", path, "-depth", "8", "rgb:-", check=True).stdout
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
            env = dict(os.environ)
            for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
                env[name] = os.path.join(folder, name)
                os.makedirs(env[name])
            # The disclaimer would hold the window; its own tests answer it.
            os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "TPX"))
            with open(os.path.join(env["XDG_CONFIG_HOME"], "TPX", "settings.conf"), "w") as f:
                f.write("NoDisclaimer=1\n")
            program = subprocess.Popen([PROGRAM, "-in", scan], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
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
                program.terminate()
                program.wait(30)


if __name__ == "__main__":
    PROGRAM, TOOLS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
