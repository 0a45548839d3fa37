#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager with the keyboard
alone (xdotool key): from the start Tab reaches the archive's project list,
the arrow keys choose the project and the middle scan of its list, Return
opens that scan (its own name, given with h5py, in the title).

usage: keyboard_program_test.py PROGRAM TOOLS_DIR
"""
import json
import os
import sys

import h5py
import numpy

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import geometry, key, run, wait_for, window_name  # noqa: E402


def name_scan(path, name):
    """Gives the scan its own name (the window's title shows it), with h5py."""
    with h5py.File(path, "r+") as f:
        information = json.loads(f["UserSettings/Information"][()])
        information["ScanName"] = name
        del f["UserSettings/Information"]
        f["UserSettings/Information"] = numpy.bytes_(json.dumps(information).encode("utf-8"))


def press(*keys):
    run("xdotool", "key", "--clearmodifiers", *keys)


class KeyboardTest(ProgramCase):
    def setUp(self):
        super().setUp()
        transfer.TOOLS = self.TOOLS
        self.archive = os.path.join(self.folder, "archive")
        transfer.make_project(self.archive, "Bridge", ["A.zscan", "B.zscan", "C.zscan"])
        self.project = os.path.join(self.archive, "Projects", "PRJ_Bridge")
        for name in "ABC":
            name_scan(os.path.join(self.project, name + ".zscan"), "Scan " + name)

    def scan_rows(self, window):
        pixels = transfer.screen(self.screenshot("rows"))
        lists = transfer.find_lists(pixels, geometry(window))
        return lists.rows(pixels, "archive scans") if "archive scans" in lists.areas else []

    def open_middle_scan(self):
        """Starts the program on the archive, sorted by file name, and opens
        the middle scan with keys alone; the main window."""
        self.settings_before_start(f"ArchivePath={self.archive}\n[ListArchiveScans]\nSortColumn=2\n")
        program = self.start([])
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        self.assert_at_rest(program)
        key(window)
        # Home chooses the first row of a list and does nothing in the
        # fields before them: the project's scans show once Tab has reached
        # the project list.
        for _ in range(12):
            press("Tab")
            self.assert_at_rest(program)
            press("Home")
            self.assert_at_rest(program)
            if len(self.scan_rows(window)) == 3:
                break
        self.assertEqual(len(self.scan_rows(window)), 3, "Tab never reached the project list")
        self.screenshot("project_chosen")
        press("Tab")
        press("Home", "Down")
        self.assert_at_rest(program)
        self.screenshot("middle_scan_chosen")
        press("Return")
        self.assertTrue(wait_for(lambda: " - " in window_name(window), 90), "no scan opened")
        self.assertTrue(window_name(window).startswith("Scan B - "), window_name(window))
        self.assertTrue(program.alone(window), "the program stayed busy")
        return program, window

    def test_tab_and_the_arrows_open_the_middle_scan_of_the_project_list(self):
        program, window = self.open_middle_scan()
        self.close(program, window)


if __name__ == "__main__":
    main()
