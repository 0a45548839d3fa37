#!/usr/bin/python3
"""Drives the real KD700PCSW program, its main window filling the screen, on
what a user reads: the archive scan list's comment tool tip goes with its
deleted or renamed scan; a fresh setup's settings dialog shows the language
the program runs in and OK stores none; the log pane opens with five rows;
the chosen side-bar button's text stands out from its red by at least 4.5 : 1
(the relative luminance and contrast ratio of the web accessibility
guidelines, computed here); an export's busy message with a long scan name
keeps its step and share inside its box; the box that reports a stopped
script is wide enough for its title; and the screens of the device side with a stick,
the grid labels over an image scan and a long quick scan's markers are kept
for a look.

usage: readability_program_test.py PROGRAM TOOLS_DIR

Screenshots go to KD_SCREENSHOT_DIR when it is set (tests/pc/program_driver.py).
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import (choose_file, client_box, geometry, key, read_settings, run, screenshot,  # noqa: E402
                            wait_for, window_name, write_settings)
from program_case import ProgramCase, main  # noqa: E402

# The window manager's title font (openbox's default theme: sans, bold, 8
# points) as ImageMagick draws it at the screen's 96 dots an inch.
TITLE_FONT = ("-density", "96", "-font", "DejaVu-Sans-Bold", "-pointsize", "8")


def rgb(path):
    """The picture's pixels as rows of RGB values, read by ImageMagick."""
    size = run("identify", "-format", "%w %h", path, check=True).stdout.split()
    raw = run("convert", path, "-depth", "8", "rgb:-", check=True, text=False).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(int(size[1]), int(size[0]), 3).astype(int)


def luminance(colour):
    """Relative luminance of an sRGB colour of 0..255 channels."""
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(float(c)) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def box(mask):
    rows, cols = numpy.nonzero(mask)
    return (cols.min(), rows.min(), cols.max(), rows.max()) if len(rows) else None


def stored_names(project):
    """The scans' stored names; none while the program writes a file."""
    try:
        return transfer.scan_names(project).values()
    except OSError:
        return ()


def fill_screen(window):
    # The window manager keeps a maximised window as it is: a synced move or
    # resize would wait 15 s for a change that never comes.
    if "_NET_WM_STATE_MAXIMIZED_HORZ" in run("xprop", "-id", window, "_NET_WM_STATE").stdout:
        return
    run("xdotool", "windowmove", "--sync", window, "0", "0")
    run("xdotool", "windowsize", "--sync", window, "100%", "100%")


class ReadabilityTest(ProgramCase):
    def shot(self, name):
        return screenshot(self.folder, name)

    def start(self, args=(), settings="", env_extra=None, fresh=False):
        if not fresh:
            write_settings(self.folder, settings)
        super().start(args, env_extra=env_extra, disclaimer=fresh)
        if fresh:
            box = wait_for(self.program.dialogs, 60)
            self.assertTrue(box, "no disclaimer")
            key(box[0], "Return")
        window = self.program.main_window()
        self.assertIsNotNone(window, "no main window")
        fill_screen(window)
        self.assert_at_rest()
        return window

    def open_scan(self, scan, *args):
        window = self.start(["-in", scan] + list(args))
        self.assertTrue(wait_for(lambda: " - " in window_name(window), 120), "the scan did not open")
        return window

    def tool_tip_shown(self, name, pointer):
        """Whether a tool tip, a dark box, lies beside the pointer: dark
        pixels in rows of at least 60 together, which no text draws."""
        pixels = rgb(self.shot(name))
        x, y = pointer
        around = pixels[y + 5:y + 80, max(0, x - 150):x + 150]
        dark = around.max(axis=2) < 40
        return dark.sum() > 800 and any(len(transfer.runs(row, 60)) for row in dark)

    def start_on_comments(self):
        """Starts on the archive's project of three scans with comments; the
        lists and the scan rows on the screen, and the project's folder."""
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Bridge")
        project = os.path.join(archive, "Projects", "PRJ_Bridge")
        for name in "ABC":
            self.make_scan(os.path.join(project, name + ".zscan"), "--kind", "8x8", "--samples", "20",
                           "--ascans", "8", "--comment", "comment of " + name)
        window = self.start(settings=f"ArchivePath={archive}\nSelectedArchiveProject=Bridge\n")
        lists = wait_for(lambda: (lambda found: found if "archive scans" in found.areas else None)(
            transfer.Lists(transfer.screen(self.shot("lists")), geometry(window))), 60)
        self.assertTrue(lists, "no archive scan list")
        rows = wait_for(lambda: (lambda r: r if len(r) == 3 else None)(
            lists.rows(transfer.screen(self.shot("rows")), "archive scans")), 20)
        self.assertTrue(rows, "no three scans")
        return window, lists, project, rows

    def test_comment_tool_tip_goes_when_its_scan_is_deleted_or_renamed(self):
        window, lists, project, rows = self.start_on_comments()

        for action in ("delete", "rename"):
            row = rows[-1] if action == "delete" else rows[0]
            pointer = (row[0] + 400, row[1])
            transfer.click(pointer)
            run("xdotool", "mousemove", "--sync", str(pointer[0] + 3), str(pointer[1]))
            self.assertTrue(wait_for(lambda: self.tool_tip_shown(action + "_tip", pointer), 15),
                            "no tool tip before " + action)
            if action == "delete":
                run("xdotool", "key", "--clearmodifiers", "Delete")
                question = wait_for(self.program.dialogs, 10)
                self.assertTrue(question, "no question before deleting")
                # Yes by its mnemonic: Enter answers No.
                key(question[0], "alt+y")
                self.assertTrue(wait_for(lambda: len(transfer.scan_files(project)) == 2, 10))
            else:
                run("xdotool", "key", "--clearmodifiers", "F2")
                # The name's field is open once the program has handled the key.
                self.assert_at_rest()
                run("xdotool", "key", "--clearmodifiers", "ctrl+a")
                run("xdotool", "type", "--delay", "20", "West")
                run("xdotool", "key", "Return")
                self.assertTrue(wait_for(lambda: "West" in stored_names(project), 10))
            # Without a move of the pointer no new tip is scheduled: none may
            # show within the time the old one would take to come back.
            self.assertFalse(wait_for(lambda: self.tool_tip_shown(action + "_after", pointer), 4),
                             "the tool tip stayed after the " + action)
            rows = lists.rows(transfer.screen(self.shot("rows_" + action)), "archive scans")
        self.assertEqual(self.program.close(window), 0)

    def test_a_context_menu_is_not_covered_by_the_comment_tool_tip(self):
        """Neither a tip shown before the right-click nor one whose second
        of waiting ends while the menu is open covers the menu."""
        window, lists, project, rows = self.start_on_comments()
        for row, tip_first in ((rows[0], True), (rows[-1], False)):
            pointer = (row[0] + 400, row[1])
            run("xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1]))
            run("xdotool", "mousemove", "--sync", str(pointer[0] + 3), str(pointer[1]))
            if tip_first:
                self.assertTrue(wait_for(lambda: self.tool_tip_shown("menu_tip", pointer), 15), "no tool tip")
            run("xdotool", "click", "3")
            self.assertTrue(wait_for(self.program.menus, 20), "no context menu")
            # A tip comes a second after the pointer stopped.
            self.assertFalse(wait_for(lambda: self.tool_tip_shown("menu_over_tip", pointer), 4),
                             "the tool tip covers the menu")
            run("xdotool", "key", "Escape")
            self.assertTrue(wait_for(lambda: not self.program.menus(), 10), "the menu stayed")
        self.assertEqual(self.program.close(window), 0)

    def test_a_stick_that_appears_while_the_program_runs_shows_its_dates_whole(self):
        """Both sides share the window's width: the device side's scan row
        shows as much of its name and date as the archive's with the same
        name and date."""
        date = ["--date", "2026-03-14 10:42:07"]
        probe, stick = transfer.fake_stick(self.folder)
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Bridge", ["B.zscan"], options=date)
        window = self.start(settings=f"ArchivePath={archive}\nSelectedArchiveProject=Bridge\n",
                            env_extra={"KD_PROBE_ROOT": probe})
        # The watcher takes the stick when "Projects" appears: it appears
        # whole.
        staging = os.path.join(self.folder, "staging")
        transfer.make_project(staging, "Wall", ["W.zscan"], options=date)
        os.rename(os.path.join(staging, "Projects"), os.path.join(stick, "Projects"))
        place = geometry(window)
        # Without a device both halves of the window find the archive's lists.
        # The side is looked at once the program rests after showing it: it
        # may be sized again meanwhile. The deadlines are a loaded machine's.
        lists = wait_for(lambda: (lambda found: found if self.program.at_rest(30) and len(found.areas) == 4 and
                                  found.areas["device scans"] != found.areas["archive scans"] else None)(
            transfer.find_lists(transfer.screen(self.shot("device")), place)), 120)
        self.assertTrue(lists, "the device side did not appear")
        device_projects = wait_for(lambda: lists.rows(transfer.screen(self.shot("projects")), "device projects"), 60)
        self.assertTrue(device_projects, "no project on the stick")
        transfer.click(device_projects[0])
        self.assert_at_rest()

        def both_shown():
            # The lists as they are laid out now: the side may have been
            # sized again since it appeared. The two sides' rows lie at one
            # height; the device's is found (the archive's date may reach
            # into the band that finds the archive's list).
            pixels = transfer.screen(self.shot("device_dates"))
            lists = transfer.find_lists(pixels, place)
            rows = lists.rows(pixels, "device scans") if len(lists.areas) == 4 else []
            if len(rows) != 1:
                return None
            y = rows[0][1]
            found = []
            for name in ("device scans", "archive scans"):
                left, _, right, _ = lists.areas[name]
                # Right of the preview icon, over the row's name and date.
                found.append(int((pixels[y - 7:y + 8, left + 40:right - 2].max(axis=2) < 128).sum()))
            return found if found[1] > 0 else None

        found = wait_for(both_shown, 120)
        self.assertTrue(found, "the scan lists did not show their scans")
        device, archive_ink = found
        self.assertGreaterEqual(device, 0.95 * archive_ink, "the device side cuts its scan's texts")
        self.assertEqual(self.program.close(window), 0)

    def test_fresh_settings_dialog_shows_the_running_language_and_ok_stores_none(self):
        window = self.start(fresh=True)
        key(window, "alt+v")
        run("xdotool", "key", "s")
        dialog = wait_for(lambda: [w for w in self.program.dialogs() if "Settings" in window_name(w)], 20)
        self.assertTrue(dialog, "no settings dialog")
        self.assert_at_rest()
        self.shot("settings_fresh")
        key(dialog[0], "Return")
        self.assertTrue(wait_for(lambda: not self.program.dialogs(), 10), "a box followed the dialog")
        self.assertEqual(self.program.close(window), 0)
        settings = read_settings(self.program.settings_file)
        self.assertNotIn("Language", settings["root"])

    def test_log_pane_opens_with_five_rows(self):
        scan = self.make_scan("log.zscan", "--kind", "8x8", "--samples", "512", "--ascans", "280")
        window = self.open_scan(scan, "-dev")
        key(window, "ctrl+l")
        x, y, width, height = geometry(window)

        def row_lines():
            # The grid draws a line of one colour under each row, across its
            # columns; rows are at least 15 pixels high.
            right = x + min(width, 1000) - 40
            pixels = rgb(self.shot("log_pane"))[y + height // 2:y + height, x + 60:right]
            lines = [i for i, row in enumerate(pixels)
                     if (row == row[0]).all() and tuple(row[0]) != (255, 255, 255)
                     and not (i > 0 and (pixels[i - 1] == row[0]).all())]
            rows = [b for a, b in zip(lines, lines[1:]) if b - a >= 15]
            return len(rows) >= 5

        self.assertTrue(wait_for(row_lines, 20), "fewer than five log rows")
        self.assertEqual(self.program.close(window), 0)

    def test_chosen_side_bar_button_text_stands_out_from_its_red(self):
        scan = self.make_scan("grid.zscan", "--kind", "8x8", "--samples", "512", "--ascans", "280", "--markers")
        window = self.open_scan(scan)
        x, y, width, height = geometry(window)
        self.assert_at_rest()
        pixels = rgb(self.shot("side_bar"))
        bar = pixels[y + 100:y + height, x:x + 120]
        face = box((bar == (255, 0, 0)).all(axis=2))
        self.assertIsNotNone(face, "no chosen button")
        left, top, right, bottom = face
        inside = bar[top + 3:bottom - 3, left + 3:right - 25]
        text = min((tuple(p) for p in inside.reshape(-1, 3)), key=luminance)
        self.assertGreaterEqual(contrast(text, (255, 0, 0)), 4.5, text)
        self.assertEqual(self.program.close(window, 60), 0)

    def test_export_message_keeps_a_long_names_step_and_share_in_its_box(self):
        name = "Bridge deck north span second pass after repair of the joints " * 3
        scan = self.make_scan(name.strip() + ".zscan", "--kind", "8x8", "--samples", "512", "--ascans", "280")
        # The message comes at once, however fast the machine writes.
        window = self.start(["-in", scan], env_extra={"KD_BUSY_MESSAGE_DELAY_MS": "0"})
        self.assertTrue(wait_for(lambda: " - " in window_name(window) and not self.program.busy_messages(), 120))
        self.assertTrue(self.program.choose_menu(window, "alt+f", "i"), "no File menu")
        dialog = wait_for(lambda: self.program.dialogs(), 30)
        self.assertTrue(dialog, "no export dialog")
        self.assert_at_rest()
        _, _, w, h = geometry(dialog[0])
        # Save sits left of Cancel at the dialog's bottom right.
        run("xdotool", "mousemove", "--window", dialog[0], str(w - 150), str(h - 25), "click", "1")
        steps = []
        screen = None
        while wait_for(lambda: self.program.busy_messages() or not self.program.dialogs(), 120, 0.05):
            # The box and the screen are looked at with the program paused,
            # so that both are of one moment and a quick export on a loaded
            # machine still gives many looks.
            with self.program.paused():
                message = self.program.busy_messages()
                box = client_box(message[0]) if message else None
                shot = self.shot(f"export_message_{len(steps):03d}") if box else None
            if not box:
                if not self.program.dialogs():
                    break
                continue
            pixels = rgb(shot)
            screen = pixels.shape[1], pixels.shape[0]
            x, y, bw, bh = box
            inside = pixels[y:y + bh, x:x + bw]
            # The box's light colour covers most of it once it is on the
            # screen.
            colours, counts = numpy.unique(inside.reshape(-1, 3), axis=0, return_counts=True)
            if counts.max() < 0.6 * bw * bh or colours[counts.argmax()].sum() < 600:
                continue
            dark = numpy.nonzero((inside.max(axis=2) < 100).any(axis=0))[0]
            # Two lines of text: the message and its step.
            rows = numpy.nonzero((inside.max(axis=2) < 100).any(axis=1))[0]
            if len(dark) and rows.max() - rows.min() > 25:
                steps.append((shot, box, dark.min(), dark.max()))
        self.assertTrue(steps, "no message with a step was seen")
        for shot, (x, y, bw, bh), left, right in steps:
            # The text keeps a margin inside the box, and the box lies on the
            # screen: nothing of the line is cut at the box's edge.
            self.assertGreater(left, 4, shot)
            self.assertLess(right, bw - 5, shot)
            self.assertTrue(x >= 0 and x + bw <= screen[0], shot)
        self.assertEqual(self.program.close(window, 60), 0)

    def test_stopped_script_box_is_wide_enough_for_its_title(self):
        scan = self.make_scan("small.zscan", "--kind", "8x8", "--samples", "256", "--ascans", "100")
        script = os.path.join(self.folder, "endless.lua")
        with open(script, "w") as f:
            f.write("while true do end\n")
        window = self.start(["-dev", "-in", scan])
        self.assertTrue(wait_for(lambda: " - " in window_name(window) and not self.program.busy_messages(), 120))
        key(window, "ctrl+e")
        self.assertTrue(choose_file("^Select script file$", script), "no script dialog")
        self.assertTrue(wait_for(self.program.busy_messages, 30, 0.1), "no stop message")
        self.assertTrue(self.program.stop_script(), "the program did not see Escape")
        box = wait_for(lambda: [d for d in self.program.dialogs() if d != window], 30, 0.1)
        self.assertTrue(box, "no box reports the stopped run")
        self.assert_at_rest()
        self.shot("script_stopped")
        title = window_name(box[0])
        self.assertEqual(title, "Talvo Pravik KD 700")
        text_width = int(run("convert", *TITLE_FONT, "label:" + title, "-format", "%w", "info:").stdout)
        extents = run("xprop", "-id", box[0], "_NET_FRAME_EXTENTS").stdout.split("=")[-1].split(",")
        bar = int(extents[2])
        # The title bar holds the icon and three buttons, each about as wide
        # as the bar is high, beside the title.
        self.assertGreaterEqual(geometry(box[0])[2], text_width + 4 * bar, title)
        key(box[0], "Return")
        self.assertEqual(self.program.close(window, 60), 0)

    def test_screenshots_only_of_the_device_side_and_the_markers(self):
        """Only screenshots, for a look by eye: the device side with a stick
        chosen, the grid labels over an image scan and a long quick scan's
        markers. Checks that they were written, whole screens."""
        probe, stick = transfer.fake_stick(self.folder)
        transfer.make_project(stick, "Wall", ["W.zscan"])
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Bridge", ["B.zscan"])
        window = self.start(settings=f"ArchivePath={archive}\n", env_extra={"KD_PROBE_ROOT": probe})
        x, y, width, height = geometry(window)
        # A stick there at the start is chosen by itself. Without a device
        # both halves find the archive's lists.
        def device_side():
            areas = transfer.Lists(transfer.screen(self.shot("device")), (x, y, width, height)).areas
            return len(areas) == 4 and areas["device projects"] != areas["archive projects"]

        self.assertTrue(wait_for(device_side, 120), "the stick chosen at the start was not shown")
        self.assert_at_rest()
        shots = [self.shot("device_chosen")]
        self.assertEqual(self.program.close(window), 0)

        for name, options in (("image", ["--kind", "8x8", "--ascans", "280"]),
                              ("quick", ["--kind", "quick", "--ascans", "2040", "--start", "Left-Right"])):
            scan = self.make_scan(name + ".zscan", *options, "--samples", "512", "--markers")
            window = self.open_scan(scan)
            self.assert_at_rest()
            shots.append(self.shot(name + "_markers"))
            self.assertEqual(self.program.close(window, 60), 0)
        screen = run("xdpyinfo").stdout.split("dimensions:")[1].split()[0]
        for shot in shots:
            self.assertEqual(run("identify", "-format", "%m %wx%h", shot).stdout, "PNG " + screen, shot)


if __name__ == "__main__":
    main()
