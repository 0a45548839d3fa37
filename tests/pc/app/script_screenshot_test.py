#!/usr/bin/python3
"""A script run from the program's script command (Ctrl+E) in developer
mode colours the 3D view's background, turns the camera to the top view and
saves a screenshot: the screen shows the red view, and the saved picture is
what the screen shows there.

usage: script_screenshot_test.py PROGRAM TOOLS_DIR

The view is found on the screen as the red area of the picture's own size;
ImageMagick's compare counts the pixels that differ.
"""
import os
import subprocess
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import TITLE, choose_file, key, run, screenshot, wait_for, window_name  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402


SCRIPT = """
local v = Visualization()
v:SetObjectColor3D("backgnd", 255, 0, 0)
v:SetViewPerspective3D("Top")
local shot = v:GetScreenshot()
assert(shot and shot:SaveToPNG(out), "no screenshot")
"""
SCRIPT_DIALOG = "^Select script file$"
RED = (255, 0, 0)
# Pixels the saved picture may differ by from the screen within 5% fuzz.
DIFFERING_BUDGET = 0.01


def rgb(png):
    """The picture as a (height, width, 3) array, read by ImageMagick."""
    width, height = map(int, run("identify", "-format", "%w %h", png).stdout.split())
    data = run("convert", png, "-depth", "8", "rgb:-", text=False).stdout
    return np.frombuffer(data, np.uint8).reshape(height, width, 3)


def red_areas(picture):
    """The bounding boxes (x, y, width, height) of the connected red areas."""
    labels, _ = ndimage.label(np.all(picture == RED, axis=2))
    return [(s[1].start, s[0].start, s[1].stop - s[1].start, s[0].stop - s[0].start)
            for s in ndimage.find_objects(labels)]


class ScriptScreenshotTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.scan = os.path.join(self.folder, "sample.zscan")
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_reflector_scan.py"), self.scan,
                               "--samples", "32", "--ascans", "20"], stdout=subprocess.DEVNULL)
        self.shot = os.path.join(self.folder, "shot.png")
        self.script = os.path.join(self.folder, "shot.lua")
        with open(self.script, "w") as f:
            f.write(f"local out = {self.shot!r}\n" + SCRIPT)

    def test_script_screenshot_is_the_red_top_view_the_screen_shows(self):
        self.start(["-dev", "-in", self.scan])
        window = wait_for(lambda: next((w for w, name in self.program.windows() if name.endswith(" - " + TITLE)),
                                       None), 90)
        self.assertIsNotNone(window, "the scan did not open")
        self.assert_at_rest()
        key(window, "ctrl+3")
        self.assert_at_rest()
        key(window, "ctrl+e")
        self.assertTrue(choose_file(SCRIPT_DIALOG, self.script), "no script dialog")
        # The success box once the file dialog is gone; Return must reach it.
        box = wait_for(lambda: [w for w in self.program.dialogs() if window_name(w) != "Select script file"], 60)
        self.assertTrue(box, "no message box after the script")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.program.dialogs(), 10), "the box stayed")
        self.assertTrue(os.path.exists(self.shot), "no screenshot saved")
        self.assert_at_rest()
        screen = screenshot(self.folder, "screen.png")

        saved = rgb(self.shot)
        height, width = saved.shape[:2]
        self.assertEqual(tuple(saved[0, 0]), RED)
        views = [a for a in red_areas(rgb(screen)) if a[2:] == (width, height)]
        self.assertEqual(len(views), 1, f"no red area of {width}x{height} on the screen")
        x, y = views[0][:2]
        view = os.path.join(self.folder, "view.png")
        run("convert", screen, "-crop", f"{width}x{height}+{x}+{y}", "+repage", view, check=True)
        # compare prints the count of differing pixels on its error output.
        differing = run("compare", "-fuzz", "5%", "-metric", "AE", view, self.shot, "null:").stderr
        self.assertLessEqual(float(differing), DIFFERING_BUDGET * width * height, differing)
        self.assertEqual(self.program.close(window), 0)


if __name__ == "__main__":
    main()
