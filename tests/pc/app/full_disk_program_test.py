#!/usr/bin/python3
"""The real program saves a scan's settings onto a stick without room for
them: an 8x8 scan at the readers' cap (280 A-scans of 512 samples) opened
from a full disk (a tmpfs filled up to 16 KiB, where mounting one is allowed)
or under a file-size limit smaller than the scan (SIGXFSZ ignored, so that a
write past it fails as one on a full disk does). The user moves the
permittivity slider and saves with Ctrl+S: an error box names the scan and
the reason ("Not enough space on"), the program keeps running, and the scan
is byte for byte the old file with nothing left beside it. Closing saves
once more, shows the box again and ends with status 0. With room, the same
steps store the new permittivity and show no box.

usage: full_disk_program_test.py PROGRAM TOOLS_DIR
"""
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program_driver import (TITLE, Program, geometry, key, pixels, run, screenshot,  # noqa: E402
                            window_manager)
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

PROGRAM = None
TOOLS = None
FREE_ON_FULL_DISK = 16 * 1024
# Below the scan's 2.6 MB, above whatever else the program writes.
FILE_SIZE_LIMIT = 1024 * 1024


def permittivity(scan):
    with h5py.File(scan, "r") as f:
        text = f["/UserSettings/Application"][()]
    document = json.loads(text.decode("utf-8") if isinstance(text, bytes) else text)
    return document["Processing"]["Permittivity"]


class FullDiskProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd700pcsw-full-disk-")
        self.source = os.path.join(self.folder, "cap8x8.zscan")
        subprocess.check_call(["/usr/bin/python3", os.path.join(TOOLS, "make_zscan.py"), "scan", self.source,
                               "--kind", "8x8", "--ascans", "280", "--samples", "512"], stdout=subprocess.DEVNULL)
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()
        # A mount left by a failed run goes before its folder.
        run("umount", "-l", os.path.join(self.folder, "stick"))
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_and_change_the_permittivity(self, scan, preexec=None):
        """Opens the scan in the program and moves the permittivity slider a
        page; the main window."""
        self.program = Program(PROGRAM, self.folder, ["-dev", "-in", scan], preexec=preexec)
        window = self.program.wait_while_working(
            lambda: next((w for w, name in self.program.windows() if name.endswith(" - " + TITLE)), None))
        self.assertIsNotNone(window, "the scan did not open")
        left, top, width, _ = geometry(window)

        # The analysis page paints its red header filler once the scan is
        # processed; the side bar then takes clicks.
        def painted():
            header = pixels(screenshot(self.folder, "scan"), left + width // 2 - 40, top + 28, 80, 30)
            return any(p == (255, 0, 0) for p in header)

        self.assertTrue(self.program.wait_while_working(painted, step=1.0), "the scan was not painted")
        # A click on the right of the slider's track, at a fixed place in the
        # window's side bar, moves it a page.
        run("xdotool", "mousemove", str(left + 320), str(top + 209), "click", "1")
        return window

    def save_and_expect_the_box(self, window, shot):
        """Ctrl+S, or closing when window is None: the error box comes up
        while the program runs on. Its text (the scan's path, then "Not
        enough space on" the folder) is in the screenshot: the program logs
        errors to its log pane only."""
        name = self._testMethodName + "-" + shot
        before = screenshot(self.folder, name + "-before")
        if window:
            key(window, "ctrl+s")
        box = self.program.wait_while_working(self.program.dialogs)
        self.assertTrue(box, "no message box")
        # Mapped is not yet painted: where the box is, the screen shows what
        # was there until it is drawn.
        area = geometry(box[0])

        def painted():
            old, new = pixels(before, *area), pixels(screenshot(self.folder, name), *area)
            return sum(a != b for a, b in zip(old, new)) > len(old) // 2

        self.assertTrue(self.program.wait_while_working(painted, step=0.5), "the box was not painted")
        self.assertIsNone(self.program.process.poll(), "the program ended")
        key(box[0], "Return")
        self.assertTrue(self.program.wait_while_working(lambda: not self.program.dialogs()), "the box stayed")

    def check_refused(self, scan, preexec=None):
        stick = os.path.dirname(scan)
        reference = shutil.copy(scan, os.path.join(self.folder, "reference.zscan"))
        before = sorted(os.listdir(stick))
        window = self.start_and_change_the_permittivity(scan, preexec)
        self.save_and_expect_the_box(window, "save")
        self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan changed")
        self.assertEqual(sorted(os.listdir(stick)), before)
        # Closing saves once more and is refused the same way.
        key(window, "alt+F4")
        self.save_and_expect_the_box(None, "close")
        self.assertEqual(self.program.wait_exit(30), 0)
        self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan changed on closing")
        self.assertEqual(sorted(os.listdir(stick)), before)

    def test_a_save_onto_a_full_disk_shows_why_and_keeps_the_scan(self):
        with full_disk(os.path.join(self.folder, "stick")) as stick:
            if stick is None:
                self.skipTest("no tmpfs can be mounted here: the file-size limit stands in for the full disk")
            scan = shutil.copy(self.source, os.path.join(stick, "scan.zscan"))
            fill(stick, FREE_ON_FULL_DISK)
            self.check_refused(scan)

    def test_a_save_past_the_file_size_limit_shows_why_and_keeps_the_scan(self):
        stick = os.path.join(self.folder, "stick")
        os.makedirs(stick)
        self.check_refused(shutil.copy(self.source, os.path.join(stick, "scan.zscan")), file_size_limit(FILE_SIZE_LIMIT))

    def test_with_room_the_save_stores_the_change_and_shows_no_box(self):
        stick = os.path.join(self.folder, "stick")
        os.makedirs(stick)
        scan = shutil.copy(self.source, os.path.join(stick, "scan.zscan"))
        old = permittivity(scan)
        window = self.start_and_change_the_permittivity(scan)
        key(window, "ctrl+s")
        self.assertTrue(self.program.wait_while_working(lambda: permittivity(scan) != old), "the change was not saved")
        self.assertEqual(self.program.dialogs(), [])
        self.assertEqual(self.program.close(window), 0)
        self.assertEqual(sorted(os.listdir(stick)), ["scan.zscan"])


if __name__ == "__main__":
    PROGRAM, TOOLS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    with window_manager():
        unittest.main(verbosity=2)
