#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager on a scan at the
8x8 cap (280 A-scans a B-scan, 512 samples): the window is shrunk to
800 x 600 with xdotool and grown back, once with the layout of the start,
whose comment pane has its least height and is squeezed by the small
window, and once with the comment sash dragged up by the user. Each time
the render view fills the same box as before with the same picture
(ImageMagick's compare, its lowest rows too, where a band of the scene's
background would show), the settings file (configparser) keeps the sash of
that layout, a restart shows it again, and nothing reached standard error
in the runs with the resize.

usage: resize_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
from program_driver import TITLE, client_box, differing_pixels, read_settings, run, wait_for  # noqa: E402

# The least window size.
SMALL = (800, 600)
# Below the render view lie its hidden scroll bar's row and then the sash;
# the middle of the sash, from the view's lower edge.
SASH_BELOW_VIEW = 19
# How far the user drags the sash up.
DRAG = 120
# The lowest rows of the view, where the scene's background showed as a band.
LOWEST_ROWS = 40


class ResizeTest(ProgramCase):
    def start_on(self, scan, errors):
        program = self.start(["-in", scan], stderr_file=errors)
        window = self.wait_title(" - " + TITLE)
        self.assertTrue(program.alone(window), "the program stayed busy")
        return program, window

    def drawn(self, program, window, name):
        """The render view's box once it shows its grid, and a screenshot of
        it at rest."""
        view = program.drawn_view(window)
        self.assertTrue(view, f"the view was not drawn ({name})")
        return view, program.settled_screenshot(name, view)

    def resize(self, program, window, size):
        run("xdotool", "windowsize", window, str(size[0]), str(size[1]))
        self.assertTrue(wait_for(lambda: client_box(window)[2:] == tuple(size), 30), client_box(window))
        self.assert_at_rest(program)

    def drag_sash(self, program, view, distance):
        x = view[0] + view[2] // 2
        y = view[1] + view[3] + SASH_BELOW_VIEW
        run("xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1")
        for step in range(1, 7):
            run("xdotool", "mousemove", "--sync", str(x), str(y - distance * step // 6))
        run("xdotool", "mouseup", "1")
        self.assert_at_rest(program)

    def shrink_and_grow_back(self, program, window, view, before):
        """Shrinks the window to the least size and back; fails unless the
        view shows the box and the picture it had."""
        size = client_box(window)[2:]
        self.resize(program, window, SMALL)
        small, _ = self.drawn(program, window, "small")
        self.assertLess(small[3], view[3])
        self.resize(program, window, size)
        grown, after = self.drawn(program, window, "grown")
        self.assertEqual(grown, view, "the view did not get its box back")
        x, y, w, h = grown
        self.assertLess(differing_pixels(before, after, grown), w * h // 200, "the picture differs")
        self.assertEqual(differing_pixels(before, after, (x, y + h - LOWEST_ROWS, w, LOWEST_ROWS)), 0,
                         "the view's lowest rows differ")

    def restart_shows(self, program, window, view, scan, errors):
        """Closes the program with no output on standard error; the next
        start shows the view in a box of the same size and stores the same
        sash again."""
        self.close(program, window)
        stored = read_settings(program.settings_file).getint("Positions", "VisuCommentSash")
        with open(errors) as f:
            self.assertEqual(f.read(), "")
        program, window = self.start_on(scan, os.path.join(self.folder, "restart-errors.txt"))
        again, _ = self.drawn(program, window, "restarted")
        self.assertEqual(again[2:], view[2:], "the next start has another layout")
        self.close(program, window)
        self.assertEqual(read_settings(program.settings_file).getint("Positions", "VisuCommentSash"), stored)

    def test_the_start_layout_comes_back_after_the_small_window_also_after_a_restart(self):
        scan = self.make_cap_scan()
        errors = os.path.join(self.folder, "errors.txt")
        program, window = self.start_on(scan, errors)
        view, before = self.drawn(program, window, "start")
        self.shrink_and_grow_back(program, window, view, before)
        self.restart_shows(program, window, view, scan, errors)

    def test_a_layout_dragged_by_the_user_comes_back_after_the_small_window_also_after_a_restart(self):
        scan = self.make_cap_scan()
        errors = os.path.join(self.folder, "errors.txt")
        program, window = self.start_on(scan, errors)
        first, _ = self.drawn(program, window, "start")
        self.drag_sash(program, first, DRAG)
        view, before = self.drawn(program, window, "dragged")
        self.assertEqual(view[:3], first[:3], "the view moved")
        self.assertAlmostEqual(view[3], first[3] - DRAG, delta=3)
        self.shrink_and_grow_back(program, window, view, before)
        self.restart_shows(program, window, view, scan, errors)


if __name__ == "__main__":
    main()
