#!/usr/bin/python3
"""Two runs of the real program on one settings file, and the settings file
on a full disk.

Two instances: the second window opens, the first types another archive
folder and picks its project, then closes; another program then adds a key
to the file; the second window opens a scan at the 8x8 cap and closes last. The first window's archive and
project and the other program's key are still in the file (configparser
reads it), and the next start shows that archive.

A full disk under the settings folder (a tmpfs filled up, where one can be
mounted, else a file-size limit smaller than the new file with SIGXFSZ
ignored): one box says, in the program's words, that the settings could not
be saved and why, with the system's reason; after it nothing more is shown, the program ends with
status 0, and the file is byte for byte the old one.

usage: settings_program_test.py PROGRAM TOOLS_DIR
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import (TITLE, choose_file, geometry, key, message_text, read_settings, run,  # noqa: E402
                            screenshot, settings_file, wait_for, window_name, write_settings)
from program_case import ProgramCase, main  # noqa: E402
from small_disk import file_size_limit, fill, full_disk  # noqa: E402



class SettingsProgramTest(ProgramCase):
    def tearDown(self):
        self.stop_programs()
        run("umount", "-l", os.path.join(self.folder, "xdg_config_home", "TPX"))
        super().tearDown()

    def start(self, name, **kw):
        """A run in a folder of its own, on the settings of the test's folder."""
        folder = os.path.join(self.folder, name)
        os.makedirs(folder, exist_ok=True)
        program = super().start(folder=folder, env_extra={"XDG_CONFIG_HOME": os.path.join(self.folder,
                                                                                       "xdg_config_home")}, **kw)
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        return program, window

    def shot(self, name):
        return screenshot(self.folder, self._testMethodName + "-" + name)

    # What the transfer test's field finder takes its screenshots with.
    screenshot = shot

    def test_two_windows_keep_each_others_settings(self):
        first_archive = os.path.join(self.folder, "archive")
        transfer.make_project(first_archive, "Bridge")
        transfer.make_project(first_archive, "Tunnel")
        other_archive = os.path.join(self.folder, "other archive")
        transfer.make_project(other_archive, "Elsewhere")
        write_settings(self.folder, f"ArchivePath={first_archive}\nSelectedArchiveProject=Bridge\n")
        path = settings_file(self.folder)

        second, second_window = self.start("second")
        first, first_window = self.start("first")
        self.assert_at_rest(second)
        self.assert_at_rest(first)
        pixels = transfer.screen(self.shot("lists"))
        pixels[(pixels[..., 2] > 200) & (pixels[..., 0] < 120)] = 255
        lists = transfer.Lists(pixels, geometry(first_window))
        self.assertIn("archive projects", lists.areas, lists.areas)
        rows = transfer.TransferProgramTest.type_archive(self, lists, other_archive, 1)
        transfer.click(rows[0])
        self.assert_at_rest(first)
        self.assertEqual(first.close(first_window), 0)
        settings = read_settings(path)
        self.assertEqual(settings.get("root", "ArchivePath"), other_archive)
        self.assertEqual(settings.get("root", "SelectedArchiveProject"), "Elsewhere")

        # Another program adds a key as an editor saves: a new file renamed
        # over the old.
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path + ".new", "w", encoding="utf-8") as f:
            f.write(text + "\n[Other]\nWrittenBy=another program\n")
        os.rename(path + ".new", path)

        # The second window opens a scan at the 8x8 cap with File > Open,
        # which stores its folder, and closes.
        scans = os.path.join(self.folder, "scans")
        scan = self.make_scan(os.path.join(scans, "cap8x8.zscan"), "--kind", "8x8", "--ascans", "280", "--samples",
                              "512")
        key(second_window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", scan), "no open dialog")
        self.assertTrue(wait_for(lambda: " - " in window_name(second_window), 120), "the scan did not open")
        self.assertTrue(second.drawn_view(second_window), "the scan was not drawn")
        self.shot("opened")
        settings = read_settings(path)
        self.assertEqual(settings.get("root", "LastOpenScanPath"), scans)
        self.assertEqual(settings.get("root", "ArchivePath"), other_archive)
        self.assertEqual(settings.get("Other", "WrittenBy"), "another program")
        self.assertEqual(second.close(second_window), 0)
        settings = read_settings(path)
        self.assertEqual(settings.get("root", "ArchivePath"), other_archive)
        self.assertEqual(settings.get("root", "SelectedArchiveProject"), "Elsewhere")
        self.assertEqual(settings.get("Other", "WrittenBy"), "another program")
        self.assertEqual(settings.get("root", "NoDisclaimer"), "1")

        # The next start shows the first window's archive.
        third, third_window = self.start("third")
        self.assert_at_rest(third)
        pixels = transfer.screen(self.shot("restarted"))
        pixels[(pixels[..., 2] > 200) & (pixels[..., 0] < 120)] = 255
        lists = transfer.Lists(pixels, geometry(third_window))
        self.assertEqual(len(lists.rows(pixels, "archive projects")), 1)
        self.assertEqual(third.close(third_window), 0)

    def dismiss_the_box(self, program, name, reason):
        """The one box shown, in the program's words with the system's
        reason; its screenshot."""
        box = wait_for(program.dialogs, 60)
        self.assertTrue(box, "no message box")
        self.assertEqual(len(box), 1, "more than one box")
        self.assertEqual(window_name(box[0]), TITLE)
        self.assert_at_rest(program)
        shot = self.shot(name)
        text = message_text(box[0])
        self.assertIn("The settings could not be saved in", text)
        self.assertIn(reason, text)
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not program.dialogs(), 10), "the box stayed")
        return shot

    def check_full_disk_box(self, reason, preexec=None, scan=None):
        """Runs the program, with the scan opened at start when one is given,
        and closes it: one box naming the reason, at the first write (the
        closing's: an open changes nothing the file holds), then nothing; the
        old file stays."""
        path = settings_file(self.folder)
        with open(path, "rb") as f:
            old = f.read()
        program, window = self.start("run", args=["-in", scan] if scan else [], preexec=preexec)
        if scan:
            self.assertTrue(wait_for(lambda: " - " in window_name(window), 120), "the scan did not open")
            self.assertTrue(program.drawn_view(window), "the scan was not drawn")
            self.assertEqual(program.dialogs(), [], "a box after the open")
        else:
            self.assert_at_rest(program)
        # Moving the window changes what closing stores.
        run("xdotool", "windowmove", "--sync", window, "40", "30")
        key(window, "alt+F4")
        self.dismiss_the_box(program, "closed", reason)
        # Nothing more while the program ends; the main window, as it goes,
        # may no longer tell its type.
        seen = []

        def ended():
            seen.extend((w, window_name(w)) for w in program.dialogs() if w != window)
            return program.process.poll() is not None

        wait_for(ended, 30, 0.1)
        self.assertEqual(program.wait_exit(30), 0)
        self.assertEqual(seen, [], "a box after the first")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), old, "the settings file changed")
        with open(os.path.join(self.folder, "run", "program.log"), encoding="utf-8", errors="replace") as f:
            self.assertNotIn("configuration file", f.read())

    def test_a_full_disk_says_once_that_the_settings_could_not_be_saved(self):
        with full_disk(os.path.join(self.folder, "xdg_config_home", "TPX")) as disk:
            if disk is None:
                self.skipTest("no tmpfs can be mounted here: the file-size limit stands in for the full disk")
            write_settings(self.folder)
            fill(disk, 0)
            self.check_full_disk_box("No space left on device")
        # With a scan at the 8x8 cap opened at start, the box comes at the
        # close too, over the scan.
        scan = os.path.join(self.folder, "cap8x8.zscan")
        subprocess.check_call([sys.executable, os.path.join(self.TOOLS, "make_zscan.py"), "scan", scan, "--kind", "8x8",
                               "--ascans", "280", "--samples", "512"], stdout=subprocess.DEVNULL)
        with full_disk(os.path.join(self.folder, "xdg_config_home", "TPX")) as disk:
            write_settings(self.folder)
            fill(disk, 0)
            self.check_full_disk_box("No space left on device", scan=scan)

    def test_a_file_size_limit_says_once_that_the_settings_could_not_be_saved(self):
        write_settings(self.folder)
        # Below the file that closing writes, above the lock file and the
        # program's other files.
        self.check_full_disk_box("File too large", file_size_limit(os.path.getsize(settings_file(self.folder)) + 8))


if __name__ == "__main__":
    main()
