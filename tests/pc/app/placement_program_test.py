#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager: with a place
and size of the main window in the settings file (written with
configparser), each of three starts shows the window there, its frame's
upper left corner at the stored place and its size with the frame the stored
one (xwininfo and the frame's extents that the window manager gives it, read
with xprop); xdotool finds the same geometry at every start, the close
stores the place and size unchanged, and no start writes to standard error
(GTK's criticals and warnings among it).

usage: placement_program_test.py PROGRAM TOOLS_DIR
"""
import configparser
import io
import os
import sys

from program_case import ProgramCase, main

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import TITLE, client_box, geometry, read_settings, run  # noqa: E402

FIELDS = ("MainFrame-x", "MainFrame-y", "MainFrame-w", "MainFrame-h")
STARTS = ("first", "second", "third")


def stored_placement(path):
    positions = read_settings(path)["Positions"]
    return tuple(positions.getint(name) for name in FIELDS)


def frame_extents(window):
    """Left, right, top and bottom of the window manager's frame."""
    out = run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout
    return tuple(int(v) for v in out.split("=", 1)[1].split(","))


def outer_box(window):
    """The window's place and size with the frame, on the screen."""
    x, y, w, h = client_box(window)
    left, right, top, bottom = frame_extents(window)
    return x - left, y - top, w + left + right, h + top + bottom


class PlacementTest(ProgramCase):
    def settings_with(self, placement):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser["Positions"] = dict(zip(FIELDS, map(str, placement)))
        text = io.StringIO()
        parser.write(text, space_around_delimiters=False)
        self.settings_before_start(text.getvalue())

    def run_once(self, name):
        """A start and a close; xdotool's geometry of the window, its place
        and size with the frame and what reached standard error."""
        errors = os.path.join(self.folder, name + "-errors.txt")
        program = self.start(stderr_file=errors)
        window = self.wait_title(TITLE)
        self.assertTrue(program.alone(window), "the program stayed busy")
        shown = geometry(window), outer_box(window)
        self.screenshot(name)
        self.close(program, window)
        with open(errors) as f:
            return shown, f.read()

    def test_the_window_comes_back_at_its_stored_place_and_size(self):
        # The default size, a larger and a smaller one, a place at the
        # screen's corner and two inside it.
        for placement in ((0, 0, 1024, 768), (120, 90, 1100, 820), (37, 51, 900, 700)):
            with self.subTest(placement=placement):
                self.settings_with(placement)
                geometries = set()
                for start in STARTS:
                    (found, outer), errors = self.run_once(start)
                    self.assertEqual(errors, "", start)
                    self.assertEqual(outer, placement, start)
                    self.assertEqual(stored_placement(self.program.settings_file), placement, start)
                    geometries.add(found)
                self.assertEqual(len(geometries), 1, geometries)


if __name__ == "__main__":
    main()
