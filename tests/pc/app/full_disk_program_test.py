#!/usr/bin/python3
"""The real program saves a scan's settings onto a stick without room for
them: an 8x8 scan at the readers' cap (280 A-scans of 512 samples) opened
from a full disk (a tmpfs filled up to 16 KiB, where mounting one is allowed)
or under a file-size limit smaller than the scan (SIGXFSZ ignored, so that a
write past it fails as one on a full disk does, and at its default). The user moves the
permittivity slider and saves with Ctrl+S: an error box names the scan and
the reason ("Not enough space on"), the program keeps running, and the scan
is byte for byte the old file with nothing left beside it. Closing saves
once more, shows the box again and ends with status 0. With room, the same
steps store the new permittivity and show no box, also for a scan with 100
MiB of unused bytes past its data on a stick with room for a copy of the data
only, and for one of which another HDF5 tool rewrote three B-scans in the
newest object format (h5py libver "latest"); the B-scans stay as they were. A save that fails when
another scan is opened (File > Open) or at shut-down shows one box, no busy
message over it, that says why and asks: staying keeps the scan with its
change, which Save As into another folder then stores; going on opens the
next scan or closes the program without the change.

usage: full_disk_program_test.py PROGRAM TOOLS_DIR
"""
import filecmp
import json
import os
import shutil
import signal
import sys

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program_driver import (TITLE, choose_file, geometry, key, message_text, pixels, run, screenshot,  # noqa: E402
                            window_name)
from program_case import ProgramCase, main  # noqa: E402
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "base", "zscan"))
from check_writers import REWRITTEN, bscans, rewrite_newest  # noqa: E402

FREE_ON_FULL_DISK = 16 * 1024
# Below the scan's 2.6 MB, above whatever else the program writes.
FILE_SIZE_LIMIT = 1024 * 1024
NEXT_QUESTION = ('Stay on this scan to save your changes elsewhere with "Save Scan File As...", or open the next scan '
                 'without them?')
CLOSE_QUESTION = ('Stay in the program to save your changes elsewhere with "Save Scan File As...", or close it '
                  'without them?')
# Room for a copy of the scan's data, far less than the scan with its tail.
FREE_FOR_LONG_TAIL = 8 * 1024 * 1024
LONG_TAIL = 100 * 1024 * 1024


def permittivity(scan):
    with h5py.File(scan, "r") as f:
        text = f["/UserSettings/Application"][()]
    document = json.loads(text.decode("utf-8") if isinstance(text, bytes) else text)
    return document["Processing"]["Permittivity"]


class FullDiskProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.source = self.make_cap_scan()
        # The scan opened next, outside the stick; its version names it in
        # the title.
        self.next = self.make_scan("next.zscan", "--kind", "4x4", "--version", "2.0.1.0")

    def tearDown(self):
        self.stop_programs()
        # A mount left by a failed run goes before its folder.
        run("umount", "-l", os.path.join(self.folder, "stick"))
        super().tearDown()

    def start_and_change_the_permittivity(self, scan, preexec=None):
        """Opens the scan in the program and moves the permittivity slider a
        page; the main window."""
        self.start(["-dev", "-in", scan], preexec=preexec)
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
        # The views are drawn anew for the change under a busy message; a
        # close asked for meanwhile would be dropped.
        self.program.settled_screenshot("changed", geometry(window))
        return window

    def painted_box(self, trigger, shot):
        """Runs trigger and waits for the message box it brings up, painted
        while the program runs on and with no busy message over it; the box.
        Its text (the scan's path, then "Not enough space on" the folder) is
        in the screenshot: the program logs errors to its log pane only."""
        name = self._testMethodName + "-" + shot
        before = screenshot(self.folder, name + "-before")
        trigger()
        box = self.program.wait_while_working(
            lambda: [w for w in self.program.dialogs() if not window_name(w).startswith("Select ")])
        self.assertTrue(box, "no message box")
        # Mapped is not yet painted: where the box is, the screen shows what
        # was there until it is drawn.
        area = geometry(box[0])

        def painted():
            old, new = pixels(before, *area), pixels(screenshot(self.folder, name), *area)
            return sum(a != b for a, b in zip(old, new)) > len(old) // 2

        self.assertTrue(self.program.wait_while_working(painted, step=0.5), "the box was not painted")
        self.assertEqual(self.program.busy_messages(), [], "a busy message is over the box")
        self.assertIsNone(self.program.process.poll(), "the program ended")
        return box[0]

    def answer(self, box, keys):
        key(box, keys)
        self.assertTrue(self.program.wait_while_working(lambda: box not in self.program.dialogs()), "the box stayed")

    def save_and_expect_the_box(self, window, shot):
        """Ctrl+S: the error box comes up while the program runs on."""
        self.answer(self.painted_box(lambda: key(window, "ctrl+s"), shot), "Return")

    def choice(self, trigger, shot, question):
        """A save on the way out of the scan fails: the box that says why and
        asks, its whole text readable; the box."""
        box = self.painted_box(trigger, shot)
        text = message_text(box, 2)
        self.assertIn("The settings could not be saved in", text)
        self.assertIn("Not enough space on", text)
        self.assertTrue(text.strip().endswith(question), text)
        return box

    def open_next(self, window, scan):
        key(window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", scan), "no open dialog")

    def save_as(self, window, target):
        """File > Save Scan File As... into the target."""
        # The menu opens on its first item; the next two are Save and Save As.
        self.assertTrue(self.program.choose_menu(window, "alt+f", "Down"), "no file menu")
        run("xdotool", "key", "Down", "Return")
        self.assertTrue(self.program.name_saved_file(target), "no save dialog")

    def check_refused(self, scan, preexec=None):
        stick = os.path.dirname(scan)
        reference = shutil.copy(scan, os.path.join(self.folder, "reference.zscan"))
        before = sorted(os.listdir(stick))
        window = self.start_and_change_the_permittivity(scan, preexec)
        self.save_and_expect_the_box(window, "save")
        self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan changed")
        self.assertEqual(sorted(os.listdir(stick)), before)
        # Closing saves once more, is refused the same way and asks.
        self.answer(self.choice(lambda: key(window, "alt+F4"), "close", CLOSE_QUESTION), "alt+c")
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
        # The program ignores SIGXFSZ itself: at its default the signal would
        # end it halfway through the write.
        for name, handler in (("ignored", signal.SIG_IGN), ("at its default", signal.SIG_DFL)):
            with self.subTest(SIGXFSZ=name):
                stick = os.path.join(self.folder, "stick")
                shutil.rmtree(stick, ignore_errors=True)
                os.makedirs(stick)
                self.check_refused(shutil.copy(self.source, os.path.join(stick, "scan.zscan")),
                                   file_size_limit(FILE_SIZE_LIMIT, handler))

    def on_full_stick(self, test):
        """Runs test with the scan on a full tmpfs and the reference copy of
        it; skipped where none can be mounted."""
        with full_disk(os.path.join(self.folder, "stick")) as stick:
            if stick is None:
                self.skipTest("no tmpfs can be mounted here")
            scan = shutil.copy(self.source, os.path.join(stick, "scan.zscan"))
            reference = shutil.copy(scan, os.path.join(self.folder, "reference.zscan"))
            fill(stick, FREE_ON_FULL_DISK)
            test(scan)
            self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan on the stick changed")

    def test_a_failed_save_before_the_next_scan_lets_the_user_stay_and_save_elsewhere(self):
        def test(scan):
            old = permittivity(scan)
            window = self.start_and_change_the_permittivity(scan)
            title = window_name(window)
            box = self.choice(lambda: self.open_next(window, self.next), "stay", NEXT_QUESTION)
            self.answer(box, "alt+s")
            self.assertEqual(window_name(window), title)
            saved = os.path.join(self.folder, "elsewhere", "saved.zscan")
            os.makedirs(os.path.dirname(saved))
            self.save_as(window, saved)
            self.assertTrue(self.program.wait_while_working(lambda: os.path.exists(saved) and permittivity(saved) != old),
                            "Save As did not store the change")
            self.assertEqual(self.program.dialogs(), [])
            self.assertEqual(self.program.close(window), 0)
        self.on_full_stick(test)

    def test_a_failed_save_before_the_next_scan_lets_the_user_open_it_without_the_changes(self):
        def test(scan):
            window = self.start_and_change_the_permittivity(scan)
            title = window_name(window)
            box = self.choice(lambda: self.open_next(window, self.next), "go", NEXT_QUESTION)
            self.answer(box, "alt+o")
            self.assertTrue(self.program.wait_while_working(lambda: "2.0.1.0" in window_name(window)),
                            "the next scan did not open")
            self.assertNotIn("2.0.1.0", title)
            self.assertEqual(self.program.close(window), 0)
            self.assertEqual(sorted(os.listdir(os.path.dirname(scan))), ["filler", "scan.zscan"])
        self.on_full_stick(test)

    def test_a_failed_save_at_shut_down_lets_the_user_stay_or_close(self):
        def test(scan):
            window = self.start_and_change_the_permittivity(scan)
            title = window_name(window)
            self.answer(self.choice(lambda: key(window, "alt+F4"), "stay", CLOSE_QUESTION), "alt+s")
            self.assertIsNone(self.program.process.poll(), "the program ended")
            self.assertEqual(window_name(window), title)
            self.answer(self.choice(lambda: key(window, "alt+F4"), "close", CLOSE_QUESTION), "alt+c")
            self.assertEqual(self.program.wait_exit(30), 0)
        self.on_full_stick(test)

    def check_saved(self, scan):
        stick = os.path.dirname(scan)
        samples = bscans(scan)
        before = sorted(os.listdir(stick))
        old = permittivity(scan)
        window = self.start_and_change_the_permittivity(scan)
        key(window, "ctrl+s")
        self.assertTrue(self.program.wait_while_working(lambda: permittivity(scan) != old), "the change was not saved")
        self.assertEqual(self.program.dialogs(), [])
        self.assertEqual(self.program.close(window), 0)
        self.assertEqual(sorted(os.listdir(stick)), before)
        after = bscans(scan)
        self.assertEqual(after.keys(), samples.keys())
        for path, values in samples.items():
            self.assertTrue((after[path] == values).all(), path)

    def test_with_room_the_save_stores_the_change_and_shows_no_box(self):
        stick = os.path.join(self.folder, "stick")
        os.makedirs(stick)
        self.check_saved(shutil.copy(self.source, os.path.join(stick, "scan.zscan")))

    def test_a_scan_with_newer_objects_saves(self):
        stick = os.path.join(self.folder, "stick")
        os.makedirs(stick)
        scan = shutil.copy(self.source, os.path.join(stick, "scan.zscan"))
        rewrite_newest(scan, REWRITTEN)
        self.check_saved(scan)

    def test_a_scan_with_a_long_unused_tail_saves_on_a_small_stick(self):
        with full_disk(os.path.join(self.folder, "stick")) as stick:
            if stick is None:
                self.skipTest("no tmpfs can be mounted here")
            scan = shutil.copy(self.source, os.path.join(stick, "scan.zscan"))
            os.truncate(scan, os.path.getsize(scan) + LONG_TAIL)
            fill(stick, FREE_FOR_LONG_TAIL)
            self.check_saved(scan)


if __name__ == "__main__":
    main()
