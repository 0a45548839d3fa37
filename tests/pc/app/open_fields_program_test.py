#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager: a value typed
into the permittivity field and left there stays with the scan it was typed
for when another scan opens, also after a failed opening, and the box of the
next opening does not hand it to the new scan; Save As of a scan whose format
stores no settings says the copy holds none of the changes, Save As of a raw
file stores them in the converted file. Scans at the 8 x 8 reader's cap.

usage: open_fields_program_test.py PROGRAM TOOLS_DIR
"""
import hashlib
import json
import os
import subprocess
import sys

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, choose_file, key, run, screenshot, type_into_concrete, type_text,  # noqa: E402
                            wait_for, window_name)
from program_case import ProgramCase, main  # noqa: E402

# The 8 x 8 reader's cap: 512 samples, 280 A-scans per B-scan.
CAP = ["--kind", "8x8", "--samples", "512", "--ascans", "280", "--sample-distance", "4.75"]


def stored_permittivity(scan):
    with h5py.File(scan, "r") as f:
        return json.loads(f["/UserSettings/Application"][()])["Processing"]["Permittivity"]


def content(scan):
    """Every group's and dataset's attributes and every dataset's bytes."""
    found = {}
    with h5py.File(scan, "r") as f:
        def visit(name, item):
            attributes = {k: np.asarray(v).tobytes() for k, v in item.attrs.items()}
            data = hashlib.md5(np.asarray(item[()]).tobytes()).hexdigest() if isinstance(item, h5py.Dataset) else None
            found[name] = (attributes, data)
        visit("/", f)
        f.visititems(visit)
    return found


class OpenFieldsProgramTest(ProgramCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.shots = []

    def start(self, args):
        super().start(["-dev"] + args)
        window = self.program.main_window()
        self.assertIsNotNone(window)
        return window

    def wait_title(self, window, end):
        self.assertTrue(wait_for(lambda: window_name(window).endswith(end), 120), f"title never ends {end!r}")

    def box(self, besides=()):
        """The first message box of the program once it is shown: a dialog
        that is no file dialog and none of those named."""
        shown = wait_for(lambda: [w for w in self.program.dialogs() if w not in besides and
                                  not window_name(w).startswith("Select ")], 120)
        self.assertTrue(shown, "no box")
        return shown[0]

    def dismiss(self, box):
        key(box, "Return")
        self.assertTrue(wait_for(lambda: box not in self.program.dialogs(), 20), "the box stayed")

    def settle(self, window):
        """Waits until the main window is the program's only window (no busy
        message, no box) twice in a row."""
        self.assertTrue(self.program.alone(window), "the program stayed busy")

    def type_into_concrete(self, window, text):
        self.settle(window)
        type_into_concrete(window, text)

    def save_as(self, window, target):
        """Saves the open scan with Ctrl+S, which goes to Save As for a scan
        whose settings are not saved in place, as the target; the dialog."""
        key(window, "ctrl+s")
        saver = wait_for(lambda: [w for w in self.program.dialogs() if window_name(w) == "Save as"], 30)
        self.assertTrue(saver, "no save dialog")
        key(saver[0], "ctrl+a")
        type_text(target)
        run("xdotool", "key", "Return")
        return saver[0]

    def shot(self, name):
        path = screenshot(self.folder, name)
        self.shots.append(path)
        return path

    def model_permittivity(self, window):
        """The open scan's permittivity in the program, as a script reads it."""
        out = os.path.join(self.folder, "permittivity.txt")
        script = os.path.join(self.folder, "permittivity.lua")
        with open(script, "w") as f:
            f.write(f'local f = io.open("{out}", "w")\nf:write(string.format("%.2f", '
                    'ProcessChain():GetPermittivity()))\nf:close()\n')
        if os.path.exists(out):
            os.remove(out)
        key(window, "ctrl+e")
        self.assertTrue(choose_file("^Select script file$", script), "no script dialog")
        self.assertTrue(wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 0, 60), "script did not run")
        # A run that went well may still leave a box.
        for box in wait_for(lambda: self.program.dialogs(), 2) or []:
            self.dismiss(box)
        with open(out) as f:
            return f.read()

    def test_a_value_left_in_the_field_stays_with_its_scan_when_the_next_one_opens(self):
        typed_for = self.make_scan("wall.zscan", *CAP, "--permittivity", "4.0")
        old = self.make_scan("old.zscan", *CAP, "--permittivity", "5.2", "--version", "1.0.0.0")
        before = content(old)
        window = self.start(["-in", typed_for])
        self.wait_title(window, " - " + TITLE)
        self.type_into_concrete(window, "9")
        # The open dialog takes the focus from the field and gives it back;
        # the box of the opening takes it again.
        key(window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", old), "no open dialog")
        box = self.box()
        self.shot("old_format_box")
        self.assertEqual(window_name(box), TITLE)
        self.dismiss(box)
        self.wait_title(window, "[Read-Only] - " + TITLE)
        self.settle(window)
        self.shot("old_format_open")
        self.assertEqual(self.model_permittivity(window), "5.20")
        # The typed value went with the scan it was typed for.
        self.assertAlmostEqual(stored_permittivity(typed_for), 9.0, places=5)
        self.assertEqual(content(old), before)
        self.assertEqual(self.program.close(window), 0)
        self.assertEqual(content(old), before)

    def test_after_a_failed_opening_the_page_takes_nothing_and_save_as_says_what_the_copy_holds(self):
        broken = os.path.join(self.folder, "broken.zscan")
        with open(broken, "w") as f:
            f.write("not a scan file at all")
        old = self.make_scan("old.zscan", *CAP, "--permittivity", "5.2", "--version", "1.0.0.0")
        window = self.start([])
        self.settle(window)
        key(window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", broken), "no open dialog")
        self.dismiss(self.box())
        self.type_into_concrete(window, "9")
        self.shot("after_failure")
        key(window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", old), "no open dialog")
        self.dismiss(self.box())
        self.wait_title(window, "[Read-Only] - " + TITLE)
        self.assertEqual(self.model_permittivity(window), "5.20")

        # Save As of a format that stores no settings: a copy as the file is,
        # and a box that says so.
        self.type_into_concrete(window, "8")
        run("xdotool", "key", "Return")
        self.settle(window)
        self.assertEqual(self.model_permittivity(window), "8.00")
        copy = os.path.join(self.folder, "copy.zscan")
        saver = self.save_as(window, copy)
        self.assertTrue(wait_for(lambda: os.path.exists(copy), 60))
        box = self.box([saver])
        self.shot("save_as_box")
        self.dismiss(box)
        self.assertEqual(content(copy), content(old))
        self.assertEqual(self.program.close(window), 0)

    def test_save_as_of_a_raw_file_stores_the_changes(self):
        raw = os.path.join(self.folder, "raw.zm")
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_zm.py"), "scan", raw, "--kind",
                               "8x8"], stdout=subprocess.DEVNULL)
        target = os.path.join(self.folder, "converted.zscan")
        window = self.start(["-in", raw])
        self.dismiss(self.box())
        self.wait_title(window, "[Read-Only] - " + TITLE)
        self.type_into_concrete(window, "9")
        run("xdotool", "key", "Return")
        self.settle(window)
        self.save_as(window, target)
        self.assertTrue(wait_for(lambda: window_name(window).endswith(" - " + TITLE) and
                                 "[Read-Only]" not in window_name(window), 120),
                        "the converted scan is not open writable")
        self.settle(window)
        self.shot("raw_saved_as")
        self.assertEqual(self.program.dialogs(), [])
        self.assertAlmostEqual(stored_permittivity(target), 9.0, places=5)
        self.assertEqual(self.program.close(window), 0)
        self.assertAlmostEqual(stored_permittivity(target), 9.0, places=5)


if __name__ == "__main__":
    main()
