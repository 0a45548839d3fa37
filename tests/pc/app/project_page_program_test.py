#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager on the project
page as a user works it: a project pasted from a stick onto the archive's
project of the same folder asks whether to overwrite it; the question shows
its whole text, centred on the main window, with no busy message painted
behind it, and Enter answers No: the archive's scan stays whole. A stick (a tmpfs, where one can be mounted) present at the start is
chosen; unmounted lazily while its project is copied, the box names the file
and the system's reason and the archive holds no folder of the copy. F2 on an
archive project and another project's name typed: a box names the name in
use and both folders stay.

usage: project_page_program_test.py PROGRAM TOOLS_DIR
"""
import filecmp
import os
import shutil
import subprocess
import sys

import h5py

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import geometry, key, message_text, run, wait_for  # noqa: E402


class ProjectPageTest(ProgramCase):
    def setUp(self):
        super().setUp()
        transfer.TOOLS = self.TOOLS
        self.probe, self.stick = transfer.fake_stick(self.folder)

    def tearDown(self):
        keep = os.environ.get("KD_KEEP_SCREENSHOTS")
        if keep:
            shutil.copytree(self.folder, os.path.join(keep, self.id().split(".")[-1]), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns("*.zscan"))
        super().tearDown()

    def start_on(self, archive, stick_projects):
        """Starts the program on the archive, then prepares the stick with the
        projects (name: scan files) so that its side shows."""
        self.settings_before_start(f"ArchivePath={archive}\n")
        program = self.start([], env_extra={"KD_PROBE_ROOT": self.probe})
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        if stick_projects:
            staging = os.path.join(self.folder, "staging")
            for name, scans in stick_projects.items():
                transfer.make_project(staging, name, scans)
            os.rename(os.path.join(staging, "Projects"), os.path.join(self.stick, "Projects"))

        def device_rows():
            # Found afresh each time: the window may still be taking its place.
            self.assertTrue(program.at_rest())
            lists = transfer.find_lists(transfer.screen(self.screenshot("lists")), geometry(window))
            # Without a device both halves find the archive's lists.
            if len(lists.areas) != 4 or lists.areas["device projects"] == lists.areas["archive projects"]:
                return None
            rows = lists.rows(transfer.screen(self.screenshot("rows")), "device projects")
            return (lists, rows) if rows else None

        found = wait_for(device_rows, 60, 0.5)
        self.assertTrue(found, "the stick's lists never showed")
        return program, window, found[0], found[1]

    def test_the_overwrite_question_shows_whole_centred_on_the_main_window(self):
        # A deep folder makes the question long.
        archive = os.path.join(self.folder, *["archive folder of level %d" % n for n in range(8)])
        transfer.make_project(archive, "Wall", ["A.zscan"])
        scan = os.path.join(archive, "Projects", "PRJ_Wall", "A.zscan")
        kept = shutil.copy(scan, os.path.join(self.folder, "kept.zscan"))
        # The stick's scan is made alike: a copy over it shows in the file's
        # identity and time.
        before = os.stat(scan)
        program, window, lists, rows = self.start_on(archive, {"Wall": ["A.zscan"]})
        self.paste_stick_project_into_archive(window, rows)
        box = wait_for(program.dialogs, 30)
        self.assertTrue(box, "no overwrite question")
        self.assert_at_rest(program)
        self.screenshot("overwrite_question")
        self.assertEqual(program.busy_messages(), [], "a busy message behind the question")
        x, y, w, h = geometry(box[0])
        mx, my, mw, mh = geometry(window)
        self.assertLessEqual(abs((x + w / 2) - (mx + mw / 2)), 30, (geometry(box[0]), geometry(window)))
        self.assertLessEqual(abs((y + h / 2) - (my + mh / 2)), 40, (geometry(box[0]), geometry(window)))
        # Enter answers No: the archive's scan stays as it was, whole.
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not program.dialogs(), 20))
        self.assert_at_rest(program)
        after = os.stat(scan)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertTrue(filecmp.cmp(scan, kept, shallow=False), "the archive's scan was overwritten")
        with h5py.File(scan, "r") as f:
            self.assertIn("UserSettings", f)
        self.close(program, window)

    def paste_stick_project_into_archive(self, window, rows):
        transfer.click(rows[0])
        run("xdotool", "key", "--clearmodifiers", "ctrl+c")
        # The archive's project list, at the height of the stick's row: the
        # two lists lie side by side.
        mx, _, mw, _ = geometry(window)
        transfer.click((mx + mw * 3 // 4, rows[0][1]))
        run("xdotool", "key", "--clearmodifiers", "ctrl+v")

    def test_a_stick_pulled_during_a_copy_gives_the_reason_and_leaves_no_folder(self):
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512m", "tmpfs", self.stick],
                                 capture_output=True).returncode == 0
        if not mounted:
            self.skipTest("no tmpfs can be mounted for the stick")
        try:
            archive = os.path.join(self.folder, "archive")
            transfer.make_project(archive, "Bridge", ["A.zscan"])
            # Scans at the readers' caps, enough that the copy takes a while.
            staging = os.path.join(self.folder, "staging")
            transfer.make_project(staging, "Large", ["S01.zscan"], samples=512, ascans=280)
            large = os.path.join(staging, "Projects", "PRJ_Large")
            for n in range(2, 41):
                shutil.copy(os.path.join(large, "S01.zscan"), os.path.join(large, "S%02d.zscan" % n))
            # On the stick from the start, which chooses it.
            shutil.copytree(os.path.join(staging, "Projects"), os.path.join(self.stick, "Projects"))
            program, window, lists, rows = self.start_on(archive, {})
            self.paste_stick_project_into_archive(window, rows)
            copy = os.path.join(archive, "Projects", "PRJ_Large")
            self.assertTrue(wait_for(lambda: os.path.isdir(copy), 30, 0.005), "the copy never began")
            run("umount", "-l", self.stick)
            mounted = False
            box = wait_for(program.dialogs, 60)
            self.assertTrue(box, "no box after the failed copy")
            self.screenshot("failed_copy")
            text = message_text(box[0])
            self.assertIn("Failed to copy project!", text)
            self.assertIn("No such file or directory", text)
            key(box[0], "Return")
            self.assertTrue(wait_for(lambda: not program.dialogs(), 20))
            self.assertEqual(sorted(os.listdir(os.path.join(archive, "Projects"))), ["PRJ_Bridge"])
            self.close(program, window)
        finally:
            if mounted:
                run("umount", "-l", self.stick)

    def test_f2_to_another_projects_name_is_refused_with_a_message_naming_it(self):
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Pier")
        transfer.make_project(archive, "Wall")
        self.settings_before_start(f"ArchivePath={archive}\n")
        program = self.start([])
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")

        def archive_rows():
            self.assertTrue(program.at_rest())
            lists = transfer.find_lists(transfer.screen(self.screenshot("lists")), geometry(window))
            if "archive projects" not in lists.areas:
                return None
            rows = lists.rows(transfer.screen(self.screenshot("rows")), "archive projects")
            return rows if len(rows) == 2 else None

        rows = wait_for(archive_rows, 60, 0.5)
        self.assertTrue(rows, "the archive's two projects never showed")
        # Sorted by name: Pier, then Wall.
        transfer.click(rows[1])
        run("xdotool", "key", "F2")
        self.assert_at_rest(program)
        run("xdotool", "key", "ctrl+a")
        run("xdotool", "type", "--delay", "20", "Pier")
        run("xdotool", "key", "Return")
        box = wait_for(program.dialogs, 30)
        self.assertTrue(box, "no message for the name in use")
        self.screenshot("name_in_use")
        self.assertEqual(message_text(box[0]).strip(), "Another project is already named 'Pier'.")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not program.dialogs(), 20))
        self.assertEqual(sorted(os.listdir(os.path.join(archive, "Projects"))), ["PRJ_Pier", "PRJ_Wall"])
        self.close(program, window)


if __name__ == "__main__":
    main()
