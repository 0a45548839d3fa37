#!/usr/bin/python3
"""Drives the real KD700PCSW program on the analysis page: opens the
reflector scan, clicks the top view and Alt-clicks the X section with
xdotool and checks on screenshots (ImageMagick's import, raw pixels read with
numpy) that the crosshair moved to the clicked column, and that the depth
slice's lower edge came to the Alt-clicked depth while the cursor stayed.

usage: page_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys
import tempfile

import numpy

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "app"))
import program_driver  # noqa: E402
from program_driver import run, wait_for  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402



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
    # The crosshair is magenta, smoothed over two pixels: where it falls
    # between two columns, each holds only a part of it, as dim as 186 of 255
    # over the dark blue.
    part = pixels[top:bottom]
    magenta = (part[:, :, 0] > 120) & (part[:, :, 2] > 120) & (part[:, :, 1] < 120)
    near = magenta.sum(axis=0)
    pairs = near + numpy.concatenate((near[1:], [0]))
    return set(numpy.nonzero(pairs > (bottom - top) // 3)[0])


def runs(mask, least=20):
    """(first, last) of each run of at least `least` true values."""
    found, start = [], None
    for i, value in enumerate(list(mask) + [False]):
        if value and start is None:
            start = i
        elif not value and start is not None:
            if i - start >= least:
                found.append((start, i - 1))
            start = None
    return found


def magenta(pixels):
    # A line that falls between two rows is as dim as 186 of 255 in each.
    return (pixels[:, :, 0] > 150) & (pixels[:, :, 2] > 150) & (pixels[:, :, 1] < 150)


def layout(pixels):
    """The top view's rows and the X section's rows and columns: the blue
    blocks (with the magenta lines drawn over them) down the scan area's
    left edge, and across the X section."""
    top, left, bottom, right = scan_area(pixels)
    # Blue, magenta and the blends of the two along a smoothed line's edge.
    shown = (pixels[:, :, 1] < 150) & (pixels[:, :, 2] > 100)
    blocks = runs(shown[:, left + 5])
    section = blocks[1]
    # Halfway down the section: the stored markers' glyphs sit at its top.
    columns = runs(shown[(section[0] + section[1]) // 2, :])[0]
    return blocks[0], section, columns


def horizontal_lines(pixels, rows, columns):
    """Rows crossed by a magenta line (dashed or not) within the rectangle."""
    part = magenta(pixels)[rows[0]:rows[1] + 1, columns[0]:columns[1] + 1]
    return [rows[0] + r for r in numpy.nonzero(part.sum(axis=1) > (columns[1] - columns[0]) // 4)[0]]


def vertical_lines(pixels, rows, columns):
    part = magenta(pixels)[rows[0]:rows[1] + 1, columns[0]:columns[1] + 1]
    return [columns[0] + c for c in numpy.nonzero(part.sum(axis=0) > (rows[1] - rows[0]) // 3)[0]]


class AnalysisPage(ProgramCase):
    def start(self, folder):
        scan = os.path.join(folder, "reflectors.zscan")
        run(sys.executable, os.path.join(self.TOOLS, "make_reflector_scan.py"), scan, check=True)
        super().start(["-in", scan], folder=folder)
        wait_for(lambda: scan_area(screenshot(folder, "before")) is not None, 90, 1.0)
        self.assert_at_rest()
        before = screenshot(folder, "before")
        self.assertIsNotNone(scan_area(before), "the scan never showed")
        return before

    def test_alt_click_on_the_x_section_sets_the_slice_thickness_and_leaves_the_cursor(self):
        with tempfile.TemporaryDirectory() as folder:
            before = self.start(folder)
            top_view, section, columns = layout(before)
            # At the start the cursor is at depth 0 with no thickness: one
            # line at the section's top, the slice's edges on it.
            lines = horizontal_lines(before, section, columns)
            self.assertTrue(lines and max(lines) - min(lines) <= 2, lines)
            crosshair = vertical_lines(before, top_view, columns)
            self.assertTrue(crosshair)
            x = columns[0] + (columns[1] - columns[0]) * 60 // 100
            y = section[0] + (section[1] - section[0]) * 60 // 100
            run("xdotool", "mousemove", "--sync", str(x), str(y), "keydown", "alt", "click", "1", "keyup", "alt",
                check=True)
            self.assert_at_rest()
            after = screenshot(folder, "after")
            lines = horizontal_lines(after, section, columns)
            near_top = [r for r in lines if r <= min(lines) + 2]
            below = [r for r in lines if r > min(lines) + 2]
            # The slice's lower edge lies where the click was, snapped up by
            # at most one 5 mm step (under 3 pixels here).
            self.assertTrue(near_top, lines)
            self.assertTrue(below and all(y - 4 <= r <= y + 1 for r in below), (lines, y))
            # The cursor stays: the crosshair in the top view, the depth line.
            self.assertEqual(vertical_lines(after, top_view, columns), crosshair)

    def test_click_on_the_top_view_moves_the_crosshair(self):
        with tempfile.TemporaryDirectory() as folder:
            before = self.start(folder)
            top, left, bottom, right = scan_area(before)
            # The top view fills the upper left of the 2D view; its columns
            # of the crosshair before the click.
            x = left + (right - left) * 45 // 100
            y = top + (bottom - top) * 40 // 100
            self.assertNotIn(x, crosshair_columns(before, top, top + (bottom - top) * 3 // 4))
            run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1", check=True)
            self.assert_at_rest()
            after = screenshot(folder, "after")
            columns = crosshair_columns(after, top, top + (bottom - top) * 3 // 4)
            self.assertTrue(any(abs(c - x) <= 2 for c in columns), sorted(columns))


if __name__ == "__main__":
    # Without a window manager, whose Alt+click would move the window.
    main(managed=False)
