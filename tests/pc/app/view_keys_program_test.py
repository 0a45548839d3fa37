#!/usr/bin/python3
"""Keys typed into the real program's render view change neither view: after
a click into the 2D view, Ctrl+3 and Ctrl+2 switch between the views as
their menu items do, and the keys that VTK's own interaction styles answer (3
for stereo, w wireframe, s surface, f fly-to, p pick, r camera reset, j
joystick, t trackball, u user, e and q exit) leave the 2D and the 3D view as
they were and the program running. Shown on a generated 8x8 scan at the
reader's caps.

usage: view_keys_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import TITLE, differing_pixels, green_share, key, run, view_drawn, window_name  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402

VTK_KEYS = ("3", "w", "s", "f", "p", "r", "j", "t", "u", "e", "q")
# Pixels of a view that may differ between two pictures of the same scene
# (a line drawn a pixel aside); a stereo picture or a moved camera changes
# far more.
DIFFERING_BUDGET = 0.002


class ViewKeysProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.scan = self.make_cap_scan()

    def shot(self, name):
        return self.program.settled_screenshot(name, self.view, lambda shot: view_drawn(shot, self.view))

    def assert_same_view(self, reference, name):
        shot = self.shot(name)
        x, y, w, h = self.view
        self.assertLessEqual(differing_pixels(reference, shot, self.view), DIFFERING_BUDGET * w * h,
                             f"{name}: the view changed")
        self.assertGreater(green_share(shot, self.view), 0.5 * green_share(reference, self.view),
                           f"{name}: the view lost its green")

    def test_keys_typed_into_the_view_leave_both_views_as_they_were(self):
        self.start(["-in", self.scan])
        window = self.program.scan_window()
        self.assertIsNotNone(window, "the scan did not open")
        self.view = self.program.drawn_view(window)
        self.assertIsNotNone(self.view, "the scan is not drawn")
        x, y, w, h = self.view
        # The pictures to compare with come from the menu shortcuts alone.
        key(window, "ctrl+3")
        shown_3d = self.shot("3d")
        key(window, "ctrl+2")
        shown_2d = self.shot("2d")
        self.assertGreater(differing_pixels(shown_2d, shown_3d, self.view), 0.2 * w * h, "Ctrl+3 showed no 3D view")
        # A click beside the sections' depth ruler, where nothing is picked,
        # gives the view the focus; the pointer stays there, where VTK's
        # pick and fly-to would look.
        run("xdotool", "mousemove", str(x + w - 8), str(y + h - 8), "click", "1")
        key(window, "ctrl+3")
        self.assert_same_view(shown_3d, "3d-from-view")
        key(window, "ctrl+2")
        self.assert_same_view(shown_2d, "2d-from-view")
        key(window, *VTK_KEYS)
        self.assert_same_view(shown_2d, "2d-typed")
        key(window, "ctrl+3")
        key(window, *VTK_KEYS)
        self.assert_same_view(shown_3d, "3d-typed")
        self.assertIsNone(self.program.process.poll(), "the program ended")
        self.assertTrue(window_name(window).endswith(" - " + TITLE))
        self.assertEqual(self.program.close(window), 0)


if __name__ == "__main__":
    main()
