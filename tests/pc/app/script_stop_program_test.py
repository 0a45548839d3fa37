#!/usr/bin/python3
"""A script stopped with Esc in the real program ends with the box "Script
stopped." while the log keeps the stop's line, and a click made on the window
while the script ran (on a notebook tab, on the side bar's 2D/3D button) is
not carried out after the run: the window looks as before the run. On a
generated 8x8 scan at the reader's caps.

usage: script_stop_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (choose_file, differing_pixels, geometry, key, message_text, run, wait_for,  # noqa: E402
                            window_name)
from program_case import ProgramCase, main  # noqa: E402

SCRIPT_DIALOG = "^Select script file$"
# Where the clicks go, from the main window's top left: the project page's
# tab, which GTK itself switches, and the side bar's 2D/3D button, a window
# of our own.
CLICKS = (("tab", 100, 52), ("2d3d", 55, 156))
# Pixels of the window that may differ between two pictures of the same
# state (the comment field's caret); another page or view changes far more.
DIFFERING_BUDGET = 0.002


class ScriptStopProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.scan = self.make_cap_scan()
        self.script = os.path.join(self.folder, "endless.lua")
        with open(self.script, "w") as f:
            f.write("while true do end\n")

    def boxes(self, window):
        return [w for w in self.program.dialogs() if w != window and not window_name(w).startswith("Select ")]

    def stop_run_after_click(self, window, x, y):
        """Runs the endless script, clicks at (x, y) on the screen while it
        runs and stops it with Esc; the text of the box that reports the
        end."""
        key(window, "ctrl+e")
        self.assertTrue(choose_file(SCRIPT_DIALOG, self.script), "no script dialog")
        self.assertTrue(wait_for(self.program.busy_messages, 10, 0.1), "no stop message")
        run("xdotool", "mousemove", str(x), str(y), "click", "1", "mousemove", "0", "0")
        # Esc stops the script, and the click is dropped, once the hook has
        # asked whether to stop.
        self.assertTrue(wait_for(self.program.watching_escape, 10, 0.05), "the script never asked whether to stop")
        self.assertTrue(self.program.stop_script(), "the program did not see Escape")
        box = wait_for(lambda: self.boxes(window), 10, 0.1)
        self.assertTrue(box, "no box reports the stopped run")
        text = message_text(box[0])
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.boxes(window), 10), "the box stayed")
        return text

    def test_stopped_script_says_so_and_drops_the_clicks_made_while_it_ran(self):
        self.start(["-dev", "-in", self.scan])
        window = self.program.scan_window()
        self.assertIsNotNone(window, "the scan did not open")
        run("xdotool", "mousemove", "0", "0")
        self.assertIsNotNone(self.program.drawn_view(window), "the scan is not drawn")
        box = geometry(window)
        left, top, width, height = box
        before = self.program.settled_screenshot("before", box)
        for name, x, y in CLICKS:
            with self.subTest(click=name):
                text = self.stop_run_after_click(window, left + x, top + y)
                after = self.program.settled_screenshot("after-" + name, box)
                self.assertLessEqual(differing_pixels(before, after, box), DIFFERING_BUDGET * width * height,
                                     f"the click on {name} was carried out after the run")
                self.assertEqual(text.strip(), "Script stopped.")
        self.assertEqual(self.program.output().count("script stopped by the user"), len(CLICKS))
        self.assertEqual(self.program.close(window), 0)


if __name__ == "__main__":
    main()
