#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager on what a
right-click in the project page's lists acts on. After a scan was opened from
the archive's scan list and the user came back to the page, and after a
project copy was pasted (both leave a selected row that is not the list's
current one), a right-click on another row and the menu's Delete, answered
Yes, delete that row's scan or project, on the first and on the last row,
and keep the open scan and the copy. Enter at the question answers No: both
scans stay, whole (h5py).

usage: right_click_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

import h5py

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import geometry, key, run, wait_for, window_name  # noqa: E402


class RightClickTest(ProgramCase):
    def start_on(self, archive, settings=""):
        self.settings_before_start(f"ArchivePath={archive}\n" + settings)
        program = self.start([])
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        return program, window

    def rows(self, window, name, count):
        """The list's rows on the screen once it shows count of them."""
        def found():
            pixels = transfer.screen(self.screenshot("rows"))
            lists = transfer.find_lists(pixels, geometry(window))
            if name not in lists.areas:
                return None
            rows = lists.rows(pixels, name)
            return rows if len(rows) == count else None

        rows = wait_for(found, 30)
        self.assertTrue(rows, f"{name} never showed {count} rows")
        return rows

    def delete_by_menu(self, program, point, shot, answer="alt+y"):
        """Right-clicks the point, chooses Delete once the menu is up and
        answers the question with the keys (Yes by its mnemonic)."""
        transfer.click(point, button="3")
        self.assertTrue(wait_for(program.menus, 20), "no context menu")
        self.screenshot(shot + "_menu")
        run("xdotool", "key", "d")
        box = wait_for(program.dialogs, 20)
        self.assertTrue(box, "no question before deleting")
        self.screenshot(shot + "_question")
        key(box[0], answer)
        self.assertTrue(wait_for(lambda: not program.dialogs(), 20), "the question stayed")

    def test_enter_at_the_delete_question_keeps_the_scan(self):
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Bridge", ["A.zscan", "B.zscan"])
        project = os.path.join(archive, "Projects", "PRJ_Bridge")
        program, window = self.start_on(archive, "SelectedArchiveProject=Bridge\n")
        rows = self.rows(window, "archive scans", 2)
        self.delete_by_menu(program, rows[0], "kept", answer="Return")
        self.assertTrue(program.at_rest())
        self.assertEqual(transfer.scan_files(project), ["A.zscan", "B.zscan"])
        for name in ("A.zscan", "B.zscan"):
            with h5py.File(os.path.join(project, name), "r") as f:
                self.assertIn("UserSettings", f)
        self.rows(window, "archive scans", 2)
        self.close(program, window)

    def test_a_right_click_deletes_the_pointed_scan_not_the_open_one(self):
        for target in (0, 2):
            with self.subTest(row=target):
                archive = os.path.join(self.folder, "archive%d" % target)
                transfer.make_project(archive, "Bridge", ["A.zscan", "B.zscan", "C.zscan"])
                project = os.path.join(archive, "Projects", "PRJ_Bridge")
                # Sorted by file name, the rows are A, B, C.
                program, window = self.start_on(
                    archive, "SelectedArchiveProject=Bridge\n[ListArchiveScans]\nSortColumn=2\n")
                rows = self.rows(window, "archive scans", 3)
                transfer.click(rows[1])
                transfer.click(rows[1], repeat="2")
                self.assertTrue(wait_for(lambda: " - " in window_name(window), 90), "the middle scan did not open")
                tab = wait_for(lambda: transfer.project_tab(transfer.screen(self.screenshot("tabs")),
                                                            geometry(window)), 20)
                self.assertTrue(tab, "no project page tab")
                transfer.click(tab)
                rows = self.rows(window, "archive scans", 3)
                self.delete_by_menu(program, rows[target], "scan%d" % target)
                kept = [name for index, name in enumerate(["A.zscan", "B.zscan", "C.zscan"]) if index != target]
                self.assertTrue(wait_for(lambda: transfer.scan_files(project) == kept, 20),
                                transfer.scan_files(project))
                self.rows(window, "archive scans", 2)
                self.close(program, window)

    def test_a_right_click_deletes_the_pointed_project_not_the_pasted_copy(self):
        # The copy of the project named takes the place next to it, so that the
        # row deleted is the one left alone: Alpha, Beta, Beta's copy and Alpha,
        # Alpha's copy, Beta.
        for target, copied, gone in ((0, 1, "PRJ_Alpha"), (2, 0, "PRJ_Beta")):
            with self.subTest(row=target):
                archive = os.path.join(self.folder, "archive%d" % target)
                for name in ("Alpha", "Beta"):
                    transfer.make_project(archive, name, ["S1.zscan"])
                projects = os.path.join(archive, "Projects")
                program, window = self.start_on(archive)
                rows = self.rows(window, "archive projects", 2)
                transfer.click(rows[copied])
                run("xdotool", "key", "--clearmodifiers", "ctrl+c")
                self.assert_at_rest(program)
                run("xdotool", "key", "--clearmodifiers", "ctrl+v")
                self.assertTrue(wait_for(lambda: len(os.listdir(projects)) == 3, 30), os.listdir(projects))
                rows = self.rows(window, "archive projects", 3)
                before = sorted(os.listdir(projects))
                self.delete_by_menu(program, rows[target], "project%d" % target)
                kept = [name for name in before if name != gone]
                self.assertTrue(wait_for(lambda: sorted(os.listdir(projects)) == kept, 20), os.listdir(projects))
                self.close(program, window)


if __name__ == "__main__":
    main()
