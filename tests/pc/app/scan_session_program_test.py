#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager on an 8 x 8 scan
at the reader's cap from our generator; h5py reads the file after each step.

- Left as it opened while kd-tool saves another setting: Alt+F4 closes the
  program without a box, and the file keeps kd-tool's value.
- A comment typed into the comment field and saved with Ctrl+S while the
  field still has the focus is in the file.
- The open scan's file removed from outside: a message names it at once
  (without changes, none are said to be kept); Concrete changed, Ctrl+S is
  Save As and writes the recording as the original held it (h5py, dataset by
  dataset) with the new Concrete, into a file that opens showing what the
  scan showed (ImageMagick compare).

usage: scan_session_program_test.py PROGRAM TOOLS_DIR KD_TOOL
"""
import json
import os
import shutil
import subprocess
import sys

import h5py

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import program_case  # noqa: E402
from program_driver import (differing_pixels, geometry, key, message_text, render_view, run,  # noqa: E402
                            type_into_concrete, type_text, wait_for, window_name)

KD_TOOL = None
SAME_RECORDING = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                              "support", "same_recording.py")
# The 8 x 8 reader's cap: 512 samples, 280 A-scans per B-scan.
CAP = ["--kind", "8x8", "--samples", "512", "--ascans", "280"]
# The comment field, below the view, from the main window's bottom left.
COMMENT_FIELD = (600, 60)


def stored(scan):
    """(3D surface threshold, comment) as the file holds them."""
    with h5py.File(scan, "r") as f:
        application = json.loads(f["/UserSettings/Application"][()])
        information = json.loads(f["/UserSettings/Information"][()])
    return (application.get("Visualization", {}).get("3D", {}).get("SurfaceThreshold"),
            information.get("Comment"))


def permittivity(scan):
    with h5py.File(scan, "r") as f:
        return json.loads(f["/UserSettings/Application"][()])["Processing"]["Permittivity"]


class ScanSessionProgramTest(program_case.ProgramCase):
    def setUp(self):
        super().setUp()
        self.cap = os.path.join(self.folder, "scans", "cap.zscan")
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_zscan.py"), "scan", self.cap, *CAP],
                              stdout=subprocess.DEVNULL)

    def open_cap(self):
        program = self.start(["-in", self.cap])
        window = program.scan_window(180)
        self.assertIsNotNone(window, "the scan did not open")
        self.assertTrue(program.alone(window), "the program stayed busy")
        return program, window

    def test_closing_a_scan_left_as_it_opened_keeps_another_writers_save_without_a_box(self):
        program, window = self.open_cap()
        done = subprocess.run([KD_TOOL, "open", self.cap, "--set", "SurfaceThreshold=70", "--save"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        saved = os.stat(self.cap)
        key(window, "alt+F4")
        boxes = []

        def ended():
            boxes.extend(name for _, name in program.windows() if name and _ != window)
            return program.process.poll() is not None

        self.assertTrue(wait_for(ended, 60), "the program did not close")
        self.assertEqual(program.process.returncode, 0)
        self.assertEqual(boxes, [], "a box came up on closing")
        self.assertEqual(stored(self.cap)[0], 70)
        self.assertEqual((os.stat(self.cap).st_ino, os.stat(self.cap).st_mtime_ns),
                         (saved.st_ino, saved.st_mtime_ns), "closing wrote the scan")

    def test_ctrl_s_with_the_focus_in_the_comment_field_saves_the_comment(self):
        program, window = self.open_cap()
        left, top, _, height = geometry(window)
        run("xdotool", "windowactivate", "--sync", window)
        run("xdotool", "mousemove", "--sync", str(left + COMMENT_FIELD[0]), str(top + height - COMMENT_FIELD[1]),
            "click", "1")
        run("xdotool", "key", "ctrl+a")
        type_text("typed, not yet left")
        self.screenshot("comment_typed")
        run("xdotool", "key", "ctrl+s")
        self.assertTrue(wait_for(lambda: stored(self.cap)[1] == "typed, not yet left", 60), stored(self.cap))
        self.screenshot("comment_saved")
        self.assertTrue(program.alone(window))
        self.close(program, window)

    def test_a_removed_file_is_told_and_save_as_writes_the_recording_with_the_change(self):
        original = os.path.join(self.folder, "original.zscan")
        shutil.copy(self.cap, original)
        program, window = self.open_cap()
        os.remove(self.cap)
        box = wait_for(lambda: [w for w in program.dialogs()], 30)
        self.assertTrue(box, "the removal was not told")
        self.assert_at_rest(program)
        self.screenshot("removed_told")
        text = message_text(box[0])
        self.assertIn(self.cap, text)
        # Nothing was changed yet: no changes are said to be kept.
        self.assertNotIn("Your changes", text)
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not program.dialogs(), 10))
        type_into_concrete(window, "9")
        run("xdotool", "key", "Return")
        self.assertTrue(program.alone(window), "the program stayed busy")
        self.screenshot("concrete_changed")
        # Ctrl+S of a scan without its file is Save As.
        copy = os.path.join(self.folder, "kept.zscan")
        key(window, "ctrl+s")
        self.assertTrue(program.name_saved_file(copy), "no save dialog")
        written = wait_for(lambda: os.path.exists(copy) and not program.dialogs(), 120)
        self.screenshot("saved_as")
        self.assertTrue(written, "no copy: %s" % [window_name(w) for w in program.dialogs()])
        self.assertTrue(program.alone(window))
        self.assertTrue(wait_for(lambda: window_name(window).startswith("Fixture"), 10), window_name(window))
        self.close(program, window)
        # h5py: the recording as the original held it (B-scans, CTRL, the
        # Hardware group, the user block), and the new Concrete.
        compared = subprocess.run(["/usr/bin/python3", SAME_RECORDING, original, copy, "--permittivity", "9"],
                                  capture_output=True, text=True)
        self.assertEqual(compared.returncode, 0, compared.stdout + compared.stderr)
        done = subprocess.run([KD_TOOL, "open", copy], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        # The same change saved into a file that stayed: reopened, the rescued
        # copy shows what it shows, in a program placed as the one before left
        # it.
        reference = os.path.join(self.folder, "reference.zscan")
        shutil.copy(original, reference)
        program = self.start(["-in", reference])
        window = program.scan_window(180)
        self.assertIsNotNone(window, "the reference did not open")
        self.assertTrue(program.alone(window))
        type_into_concrete(window, "9")
        run("xdotool", "key", "Return")
        self.assertTrue(program.alone(window))
        key(window, "ctrl+s")
        self.assertTrue(wait_for(lambda: permittivity(reference) == 9.0, 60), "the reference was not saved")
        self.close(program, window)
        pictures = []
        for path in (copy, reference):
            again = self.start(["-in", path])
            again_window = again.scan_window(180)
            self.assertIsNotNone(again_window, "%s did not open" % path)
            self.assertTrue(again.alone(again_window))
            pictures.append((self.screenshot(os.path.basename(path) + "_reopened"), render_view(again_window)))
            self.close(again, again_window)
        (shown, view), (expected, reference_view) = pictures
        self.assertEqual(view, reference_view)
        differing = differing_pixels(shown, expected, view)
        self.assertLessEqual(differing, view[2] * view[3] // 1000, "%d pixels differ" % differing)

if __name__ == "__main__":
    KD_TOOL = os.path.abspath(sys.argv.pop(3))
    program_case.main()
