#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager with the keyboard
alone (xdotool key): from the start Tab reaches the archive's project list,
the arrow keys choose the project and the middle scan of its list, Return
opens that scan (its own name, given with h5py, in the title); Tab reaches
every side-bar button, whose dotted focus frame shows on the screen, Space
and Return open each page and switch 2D/3D; a Concrete typed and left with
Tab is the value Ctrl+S stores in the scan (h5py). An archive folder chosen
from its list with the keys keeps the focus through the busy message that
loads it: Tab and Space then open Browse's folder dialog.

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
from program_driver import (CONCRETE_FIELD, geometry, key, rgb, run, type_text, wait_for, window_name,  # noqa: E402
                            windows)

# The side bar's buttons lie in this many pixels at the window's left; their
# focus frame is dotted in the text colour, its two rows this many apart.
SIDE_BAR_WIDTH = 125
FOCUS_FRAME_HEIGHTS = range(35, 51)
# Around the Concrete field, relative to its centre.
CONCRETE_BOX = (-30, -14, 60, 28)


def name_scan(path, name):
    """Gives the scan its own name (the window's title shows it), with h5py."""
    with h5py.File(path, "r+") as f:
        information = json.loads(f["UserSettings/Information"][()])
        information["ScanName"] = name
        del f["UserSettings/Information"]
        f["UserSettings/Information"] = numpy.bytes_(json.dumps(information).encode("utf-8"))


def press(*keys):
    run("xdotool", "key", "--clearmodifiers", *keys)


def stored_permittivity(scan):
    """The scan's stored permittivity, read with h5py; None while the program
    writes the file."""
    try:
        with h5py.File(scan, "r") as f:
            return json.loads(f["/UserSettings/Application"][()])["Processing"]["Permittivity"]
    except OSError:
        return None


def focused_button(pixels, window):
    """The rows (top, bottom) of the side-bar button that shows the dotted
    focus frame, None when none does: two rows of many short dark dashes,
    a button's height apart."""
    left, top, _, height = geometry(window)
    bar = pixels[top:top + height, left:left + SIDE_BAR_WIDTH].astype(int)
    dark = bar.max(axis=2) < 128
    dotted = [y for y, row in enumerate(dark) if numpy.count_nonzero(row[1:] != row[:-1]) >= 40]
    for upper in dotted:
        lower = [y for y in dotted if y - upper in FOCUS_FRAME_HEIGHTS]
        if lower:
            return top + upper, top + lower[-1]
    return None


def red_rows(pixels, window):
    """The rows of the chosen (red) side-bar button, below the red header."""
    left, top, _, height = geometry(window)
    bar = pixels[top + 90:top + height, left:left + SIDE_BAR_WIDTH].astype(int)
    red = numpy.nonzero(((bar[:, :, 0] > 200) & (bar[:, :, 1] < 40) & (bar[:, :, 2] < 40)).any(axis=1))[0]
    return (top + 90 + red.min(), top + 90 + red.max()) if len(red) else None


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

    def reach_project_list(self, settings=""):
        """Starts the program on the archive, sorted by file name, and moves
        the focus to the project list with Tab, which chooses the first
        project; the program and its main window."""
        self.settings_before_start(f"ArchivePath={self.archive}\n[ListArchiveScans]\nSortColumn=2\n" + settings)
        program = self.start([])
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        self.assert_at_rest(program)
        key(window)
        # Home chooses the first row of a list and does nothing in the
        # fields before them: the project's scans show once Tab has reached
        # the project list.
        for _ in range(20):
            press("Tab")
            self.assert_at_rest(program)
            press("Home")
            self.assert_at_rest(program)
            if len(self.scan_rows(window)) == 3:
                break
        self.assertEqual(len(self.scan_rows(window)), 3, "Tab never reached the project list")
        self.screenshot("project_chosen")
        return program, window

    def open_middle_scan(self):
        """Opens the middle scan of the project list with keys alone; the
        program and its main window."""
        program, window = self.reach_project_list()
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

    def test_an_archive_folder_chosen_with_the_keys_keeps_the_focus_through_its_busy_message(self):
        other = os.path.join(self.folder, "other")
        transfer.make_project(other, "Tunnel", ["T.zscan"])
        program, window = self.reach_project_list(
            f"[ArchiveList]\nRecentCount=2\nRecent1={self.archive}\nRecent2={other}\n")
        # Back over Browse to the archive folder, whose list holds the other
        # folder below this one.
        press("shift+Tab", "shift+Tab")
        self.assert_at_rest(program)
        self.screenshot("archive_field")
        press("alt+Down")
        self.assert_at_rest(program)
        press("Down", "Return")
        # The busy message that loads the folder comes and goes.
        busy = wait_for(program.busy_messages, 10, 0.02)
        self.assert_at_rest(program)
        self.screenshot("other_archive")
        self.assertEqual(len(self.scan_rows(window)), 0, "the other folder's projects did not load")
        press("Tab", "space")
        self.assertTrue(wait_for(lambda: windows("^Select an archive folder$"), 30),
                        "Tab and Space did not reach Browse (busy message seen: %s)" % bool(busy))
        self.screenshot("browse")
        press("Escape")
        self.assertTrue(wait_for(lambda: not windows("^Select an archive folder$"), 30))
        self.close(program, window)

    def shown(self, program, name):
        self.assert_at_rest(program)
        return rgb(self.screenshot(name))

    @staticmethod
    def page(pixels, window, buttons):
        """The popup page right of the side bar, beside its buttons."""
        left = geometry(window)[0] + SIDE_BAR_WIDTH
        return pixels[buttons[0][0]:buttons[-1][1], left:left + 200].tobytes()

    def test_tab_reaches_every_side_bar_page_and_concrete_takes_the_value_typed(self):
        scan = os.path.join(self.project, "B.zscan")
        program = self.start(["-in", scan])
        window = self.wait_title("Scan B - ")
        self.assertTrue(program.alone(window), "the program stayed busy")
        key(window)
        # Tab walks down the column and on into the open page.
        buttons = []
        for _ in range(30):
            press("Tab")
            frame = focused_button(self.shown(program, "tab"), window)
            if frame is None and buttons:
                break
            if frame is not None:
                buttons.append(frame)
        self.assertEqual(len(buttons), 7, buttons)
        self.assertEqual(buttons, sorted(buttons), "Tab did not go down the column")
        last = len(buttons) - 1

        def shift_tab_to(button, times):
            for _ in range(times):
                press("shift+Tab")
            self.assertEqual(focused_button(self.shown(program, "back"), window), buttons[button],
                             f"Shift+Tab did not reach button {button}")

        # Each page opened takes the focus, from which Shift+Tab goes to the
        # column's last button: the pages are opened from the bottom up.
        pages = set()
        for button in range(last, 0, -1):
            shift_tab_to(button, 1 + last - button)
            # Both keys press a button, as in GTK.
            press("space" if button % 2 else "Return")
            shown = self.shown(program, "page_%d" % button)
            chosen = red_rows(shown, window)
            frame = buttons[button]
            self.assertTrue(chosen and chosen[0] <= frame[0] and frame[1] <= chosen[1],
                            f"the focused button {frame} is not the chosen one {chosen}")
            self.assertIsNone(focused_button(shown, window), "the page did not take the focus")
            pages.add(self.page(shown, window, buttons))
        self.assertEqual(len(pages), last, "two buttons showed the same page")

        # 2D/3D, above the pages' buttons, moves its dot and back.
        shift_tab_to(0, 1 + last)
        left, top, _, _ = geometry(window)
        upper, lower = buttons[0]

        def view_mode(name):
            return self.shown(program, name)[upper:lower, left:left + SIDE_BAR_WIDTH].tobytes()

        two = view_mode("2d")
        press("space")
        self.assertNotEqual(view_mode("3d"), two, "2D/3D did not switch")
        press("Return")
        self.assertEqual(view_mode("2d_again"), two, "2D/3D did not switch back")

        x, y, w, h = CONCRETE_BOX
        x, y = x + left + CONCRETE_FIELD[0], y + top + CONCRETE_FIELD[1]

        def concrete_focused():
            # The focused field shows the theme's blue ring and its text chosen.
            box = self.shown(program, "concrete")[y:y + h, x:x + w].astype(int)
            return numpy.count_nonzero((box[:, :, 2] > 180) & (box[:, :, 0] < 120)) > 20

        for _ in range(20):
            press("Tab")
            if concrete_focused():
                break
        self.assertTrue(concrete_focused(), "Tab never reached Concrete")
        press("ctrl+a")
        type_text("7.5")
        press("Tab")
        self.assertFalse(concrete_focused(), "the focus stayed in Concrete")
        self.shown(program, "concrete_left")
        # The model holds the value typed: Ctrl+S stores it in the scan.
        before = stored_permittivity(scan)
        press("ctrl+s")
        self.assertTrue(wait_for(lambda: stored_permittivity(scan) not in (before, None), 60), "the scan was not saved")
        self.assertAlmostEqual(stored_permittivity(scan), 7.5, places=5)
        self.close(program, window)
        self.assertAlmostEqual(stored_permittivity(scan), 7.5, places=5)


if __name__ == "__main__":
    main()
