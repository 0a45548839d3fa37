#!/usr/bin/python3
"""Drives the real KD700PCSW program on a private X display with a window
manager: start-up with a scan, what closing leaves in the settings file, the
help command and the log pane, a program without its resource archive, the
first start on a small screen.

usage: program_test.py PROGRAM TOOLS_DIR (tests/pc/app/program_case.py)
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, geometry, key, pixels, read_settings, run, wait_for, window_manager,  # noqa: E402
                            window_name)
from program_case import (INFO_GREEN, KERNEL_CONFIG_WITH_TWO_ERRORS, ProgramCase, application_settings,  # noqa: E402
                          main, member)


# The log pane's error rows.
ERROR_RED = (255, 64, 48)
# Settings of the analysis views the program stores in a scan and the
# generator leaves out, with the type each has.
STORED_ONLY_BY_THE_PROGRAM = (("Visualization", "Cursor", "X"), ("Visualization", "Cursor", "Y"),
                              ("Visualization", "Cursor", "Z"), ("Visualization", "3D", "Camera"))


class ProgramTest(ProgramCase):
    def test_start_with_scan_shows_it_and_closing_saves_the_layout_and_leaves_the_untouched_scan(self):
        generated = application_settings(self.scan)
        with open(self.scan, "rb") as f:
            before = f.read()
        for path in STORED_ONLY_BY_THE_PROGRAM:
            self.assertIsNone(member(generated, path), path)
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(" - " + TITLE)
        self.assertNotIn("[Read-Only]", window_name(window))
        # The lock file is held while the program runs.
        lock = os.path.join(self.folder, "xdg_runtime_dir", "TalvoPravikKD700IsRunning.lock")
        self.assertNotEqual(run("flock", "-n", lock, "true").returncode, 0)
        x, y, w, h = geometry(window)
        shot = self.wait_painted(window, "scan")
        view = pixels(shot, x + 20, y + 120, w - 40, h // 3)
        self.assertGreater(len(set(view)), 3, "the view shows nothing")
        self.close(program, window)
        self.assertEqual(run("flock", "-n", lock, "true").returncode, 0)
        settings = read_settings(program.settings_file)
        for name in ("MainFrame-x", "MainFrame-y", "MainFrame-w", "MainFrame-h"):
            self.assertTrue(settings.has_option("Positions", name), name)
        # Missing at the start and left as they were, the log pane's splitter,
        # the maximised flag and the file history's first entry stay missing,
        # which reads as their defaults.
        self.assertEqual(settings.get("Positions", "LogSash", fallback="-80"), "-80")
        self.assertIn(settings.get("root", "Maximized", fallback="0"), ("0", "1"))
        self.assertIn(settings.get("root", "file1", fallback=""), ("", self.scan))
        # Nothing was changed on the scan, so closing wrote nothing into it:
        # not even the views' settings that only the program stores.
        with open(self.scan, "rb") as f:
            self.assertEqual(f.read(), before, "the untouched scan was rewritten")
        stored = application_settings(self.scan)
        for path in STORED_ONLY_BY_THE_PROGRAM:
            self.assertIsNone(member(stored, path), path)

    def test_help_opens_the_page_and_log_pane_toggles(self):
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "F1")
        self.assertTrue(wait_for(lambda: os.path.exists(self.opened), 10), "xdg-open was not called")
        with open(self.opened) as f:
            page = f.read().strip()
        self.assertTrue(page.endswith(os.path.join("locale", "en_GB", "pravik_kd700_help", "index.html")), page)
        before = pixels(self.screenshot("before.png"), *geometry(window))
        key(window, "ctrl+l")
        self.assert_at_rest(program)
        after = pixels(self.screenshot("after.png"), *geometry(window))
        self.assertNotEqual(before, after, "Ctrl+L changed nothing")
        key(window, "ctrl+l")
        self.close(program, window)
        self.assertLess(int(read_settings(program.settings_file).get("Positions", "LogSash")), 0)

    def test_log_pane_shows_coloured_rows(self):
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+l")
        x, y, w, h = geometry(window)
        self.assertTrue(wait_for(lambda: INFO_GREEN in pixels(self.screenshot("log.png"), x, y + h // 2, w, h // 2),
                                 60, 0.5), "no green info row")
        self.close(program, window)

    def test_log_pane_shows_red_rows_and_its_menu_clears_it(self):
        config = os.path.join(self.folder, "xdg_config_home", "TPX", "kernel.cfg")
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(KERNEL_CONFIG_WITH_TWO_ERRORS)
        self.settings_before_start("[Positions]\nLogSash=-400\n")
        program = self.start(["-dev"])
        self.dismiss_message(program)
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+l")
        self.assertTrue(wait_for(lambda: self.log_shows(window, ERROR_RED) and self.log_shows(window, INFO_GREEN),
                                 60, 0.5), "no red and green rows")
        # The context menu opens below the pointer; its one item is Clear.
        x, y, w, h = self.log_area(window)
        pointer = (x + w // 2, y + h // 2)

        def item_text(name, dark):
            """Whether the menu is shown with its item's text dark (else
            greyed)."""
            if not program.menus():
                return False
            darkest = min(sum(p) for p in pixels(self.screenshot(name), pointer[0] + 4, pointer[1] + 4, 60, 20))
            return darkest < 250 if dark else darkest > 350

        run("xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1]), "click", "3")
        self.assertTrue(wait_for(lambda: item_text("log_menu", True), 60, 0.5),
                        "the enabled item has no dark text")
        run("xdotool", "key", "Down", "Return")
        self.assertTrue(wait_for(lambda: not self.log_shows(window, ERROR_RED) and
                                 not self.log_shows(window, INFO_GREEN), 60, 0.5), "rows left")
        # On the empty view the item is disabled: its text is greyed.
        run("xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1]), "click", "3")
        self.assertTrue(wait_for(lambda: item_text("log_menu_disabled", False), 60, 0.5),
                        "the item on an empty view is not greyed")
        run("xdotool", "key", "Escape")
        self.assertTrue(wait_for(lambda: not program.menus(), 30), "the menu stayed")
        self.close(program, window)

    def test_program_without_resource_archive_still_shows_its_window(self):
        copy, _ = self.program_copy("bare", with_resources=False)
        program = self.start([], program=copy)
        self.close(program, self.wait_title(TITLE))

    def test_first_start_on_a_small_screen_is_maximised(self):
        # A screen of its own: 800 x 600 with its own window manager.
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24", "-nolisten",
                                   "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = ":" + f.readline().strip()
        previous = os.environ["DISPLAY"]
        os.environ["DISPLAY"] = display
        try:
            with window_manager():
                program = self.start([])
                window = self.wait_title(TITLE)
                self.assert_at_rest(program)
                self.close(program, window)
            settings = read_settings(program.settings_file)
            self.assertEqual(settings.get("root", "Maximized"), "1")
            self.assertFalse(settings.has_option("Positions", "MainFrame-w"))
        finally:
            os.environ["DISPLAY"] = previous
            server.terminate()
            server.wait()




if __name__ == "__main__":
    main()
