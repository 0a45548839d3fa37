#!/usr/bin/python3
"""Drives the real KD700PCSW program's file commands on a private X display with
a window manager: a raw file opened read-only and saved converted, the 3D
export beside the scan, the HTML report handed to the desktop or its folder
offered, a pipe named as the start-up scan refused at once, the transform
plans of a start kept in the cache folder for the next.

usage: program_files_test.py PROGRAM TOOLS_DIR (tests/pc/app/program_case.py)
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, choose_file, key, main_window, read_settings, run, wait_for, window_name,  # noqa: E402
                            windows)
from program_case import ProgramCase, main  # noqa: E402


class ProgramFilesTest(ProgramCase):
    def test_open_raw_file_read_only_then_save_converts_it(self):
        raw = os.path.join(self.folder, "scans", "raw.zm")
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_zm.py"), "scan", raw, "--kind",
                               "8x8"], stdout=subprocess.DEVNULL)
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+o")
        self.assertTrue(choose_file("^Select scan file$", raw))
        window = self.wait_title("[Read-Only] - " + TITLE)
        self.dismiss_message(program)
        self.assert_at_rest(program)
        key(window, "ctrl+s")
        target = os.path.join(self.folder, "scans", "converted.zscan")
        self.assertTrue(program.name_saved_file(target))
        window = wait_for(lambda: main_window() if os.path.exists(target) and "[Read-Only]" not in
                          window_name(main_window() or "0") else None, 90)
        self.assertIsNotNone(window, "the converted scan is not open writable")
        self.assertEqual(run("h5ls", target).returncode, 0)
        # The recent-file entry of the raw file reopens it read-only.
        self.assertTrue(program.choose_menu(window, "alt+f", "1"), "no menu")
        self.wait_title("[Read-Only] - " + TITLE)
        self.dismiss_message(program)
        window = main_window()
        key(window, "ctrl+3")
        key(window, "ctrl+2")
        self.close(program, window)
        settings = read_settings(program.settings_file)
        self.assertEqual(settings.get("root", "file1"), raw)
        self.assertEqual(settings.get("root", "LastOpenScanPath"), os.path.dirname(raw))

    def test_3d_export_writes_x3d_beside_the_scan(self):
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(" - " + TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+3")
        self.assert_at_rest(program)
        target = os.path.join(os.path.dirname(self.scan), "small.x3d")
        for attempt in range(2):
            self.assertTrue(program.choose_menu(window, "alt+f", "3"), "no menu")
            saver = wait_for(lambda: windows("^Save as$"), 30)
            self.assertTrue(saver, "no save dialog")
            key(saver[0], "Return")
            if attempt == 1:
                # The existing file brings the overwrite question.
                self.assert_at_rest(program)
                question = [w for w in self.dialogs(program) if window_name(w) != "Save as"]
                self.assertTrue(question or len(windows("^Save as$")) > 0)
                run("xdotool", "key", "Escape")
                self.assert_at_rest(program)
                for left in windows("^Save as$"):
                    key(left, "Escape")
                break
            self.dismiss_message(program)
            self.assertTrue(os.path.exists(target), "no X3D file beside the scan")
            self.assertEqual(run("xmllint", "--noout", target).returncode, 0)
        self.assert_at_rest(program)
        self.close(program, window)

    def associate_html(self, viewer):
        """A desktop program for HTML pages known only in the test's HOME."""
        share = os.path.join(self.folder, "home", ".local", "share")
        os.makedirs(os.path.join(share, "mime"), exist_ok=True)
        os.makedirs(os.path.join(share, "applications"), exist_ok=True)
        with open(os.path.join(share, "mime", "globs"), "w") as f:
            f.write("text/html:*.html\n")
        with open(os.path.join(share, "applications", "kd-viewer.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Viewer\nExec={viewer} %f\nMimeType=text/html;\n")
        with open(os.path.join(share, "applications", "defaults.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=kd-viewer.desktop\n")

    def generate_html_report(self):
        """Starts the program on the scan and chooses File > Generate Report
        (html)...; the program and its window."""
        data = os.path.join(self.folder, "data_dirs")
        os.makedirs(data, exist_ok=True)
        # No association from the system: only the test's HOME counts.
        env = {"XDG_DATA_HOME": os.path.join(self.folder, "home", ".local", "share"), "XDG_DATA_DIRS": data}
        program = self.start(["-in", self.scan], env_extra=env)
        window = self.wait_title(" - " + TITLE)
        self.assert_at_rest(program)
        self.assertTrue(program.choose_menu(window, "alt+f", "h"), "no menu")
        return program, window

    def test_report_goes_to_the_desktop_program_for_its_type(self):
        # The association names a program that is never started: the desktop's
        # opener (the recording xdg-open) is what the report goes to.
        self.associate_html(os.path.join(self.folder, "bin", "kd-viewer"))
        program, window = self.generate_html_report()
        self.assertTrue(wait_for(lambda: os.path.exists(self.opened), 60), "xdg-open was not called")
        with open(self.opened) as f:
            report = f.read().strip()
        cache = os.path.join(self.folder, "xdg_cache_home", "TPX")
        self.assertTrue(report.startswith(cache + os.sep) and report.endswith(".html"), report)
        self.assertTrue(os.path.isfile(report), report)
        self.assertFalse(self.dialogs(program), "a box besides the report")
        self.close(program, window)

    def test_report_without_a_program_for_its_type_says_so(self):
        program, window = self.generate_html_report()
        # The box says where the report is and offers its folder; "No" opens
        # nothing.
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertTrue(box, "no message box")
        self.assert_at_rest(program)
        self.screenshot("report_no_program.png")
        key(box[0], "alt+n")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10))
        self.assertFalse(os.path.exists(self.opened), "xdg-open was called")
        self.close(program, window)

    def test_a_fifo_named_as_the_start_up_scan_is_refused_at_once(self):
        # A blocking open of a pipe without a writer would hold the main
        # thread for good: the window would never answer.
        fifo = os.path.join(self.folder, "scans", "pipe.zscan")
        os.mkfifo(fifo)
        program = self.start(["-dev", "-in", fifo])
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertTrue(box, "no message box")
        self.assert_at_rest(program)
        # The box names the pipe for what it is (looked at on the screenshot).
        self.screenshot("fifo-refused.png")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10), "the message box stayed")
        # The window still answers: its menu opens and closes.
        self.assertTrue(program.choose_menu(window, "alt+f", "Escape"), "no menu")
        self.assertTrue(wait_for(lambda: not program.menus(), 10), "the menu stayed")
        self.close(program, window)

    def test_the_transform_plans_of_a_start_are_kept_for_the_next(self):
        plans = os.path.join(self.folder, "xdg_cache_home", "TPX", "fftwf-wisdom")
        kept = None
        for start in ("first", "second"):
            program = self.start(["-in", self.scan])
            window = program.scan_window()
            self.assertIsNotNone(window, f"the {start} start showed no scan")
            self.assert_at_rest(program)
            self.close(program, window)
            with open(plans, "rb") as f:
                self.assertTrue(f.read().startswith(b"(fftw-3."), f"the {start} start kept no FFTW record")
            # The second start planned from the record and measured nothing
            # new: the file stays the one the first start wrote.
            if kept is not None:
                self.assertEqual(os.stat(plans).st_ino, kept, "the second start wrote the record again")
            kept = os.stat(plans).st_ino
        self.assertEqual(os.stat(os.path.dirname(plans)).st_mode & 0o777, 0o700)


if __name__ == "__main__":
    main()
