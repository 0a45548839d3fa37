"""The one base of the cases that drive the real KD700PCSW program on a
private X display, with a window manager unless the file runs main() without
one: each case has a fresh folder for the runs it starts (their HOME and XDG
folders below it), a recording xdg-open first on PATH and, when it asks for
self.scan, a generated 8 x 8 scan (tests/pc/program_driver.py).

A test file of such cases calls main() with the usage
    TEST_FILE PROGRAM TOOLS_DIR [unittest arguments]
"""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (Program, choose_file, geometry, key, main_window,  # noqa: E402
                            make_recording_xdg_open, pixels, screenshot, wait_for, window_manager, window_name,
                            write_settings)

# Re-reading it makes the automatic gain of both processing chains refuse a
# negative length.
KERNEL_CONFIG_WITH_TWO_ERRORS = '{"AutoGain": {"HalfLenTriangle": -1}}'
# The log pane's info rows.
INFO_GREEN = (0, 255, 64)
# Dialogs that can still be mapped while the box after them opens.
FILE_DIALOGS = ("Select script file", "Save as")


def application_settings(scan):
    """The scan's "Application" settings document, read with h5py."""
    with h5py.File(scan, "r") as f:
        text = f["/UserSettings/Application"][()]
    return json.loads(text.decode("utf-8") if isinstance(text, bytes) else text)


def member(document, path):
    for name in path:
        if not isinstance(document, dict) or name not in document:
            return None
        document = document[name]
    return document


class ProgramCase(unittest.TestCase):
    """The program and the generator tools under test, set by main(). The
    runs a case starts are stopped when it ends; self.program is the last."""
    PROGRAM = None
    TOOLS = None
    # A failure shows the whole of what reached standard error.
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd700pcsw-")
        # A recording xdg-open: the help command must hand it the page.
        self.opened = make_recording_xdg_open(self.folder)
        # Where the cases keep their scans.
        os.makedirs(os.path.join(self.folder, "scans"))
        self._scan = None
        self.programs = []
        self.program = None

    def tearDown(self):
        self.stop_programs()
        shutil.rmtree(self.folder, ignore_errors=True)

    def stop_programs(self):
        for program in self.programs:
            program.stop()

    @property
    def scan(self):
        """A small 8 x 8 scan, generated when first asked for, unless the case
        set its own."""
        if self._scan is None:
            self._scan = self.make_scan(os.path.join("scans", "small.zscan"), "--kind", "8x8", "--sample-distance",
                                        "20")
        return self._scan

    @scan.setter
    def scan(self, path):
        self._scan = path

    def make_scan(self, name, *options):
        """A scan from our generator with its options, at name in the folder
        (or at name when it is absolute); its path."""
        path = os.path.join(self.folder, name)
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_zscan.py"), "scan", path]
                              + list(options), stdout=subprocess.DEVNULL)
        return path

    def make_cap_scan(self):
        """An 8x8 image scan at the reader's caps (280 A-scans a B-scan, 512
        samples) in the folder; its path."""
        return self.make_scan("cap8x8.zscan", "--kind", "8x8", "--ascans", "280", "--samples", "512")

    def start(self, args=(), program=None, folder=None, **kw):
        """A run of the program (Program's options) in the case's folder or
        another, which becomes self.program."""
        self.program = Program(program or self.PROGRAM, folder or self.folder, list(args), **kw)
        self.programs.append(self.program)
        return self.program

    def assert_at_rest(self, program=None):
        """Fails unless the program (the last one started by default) comes
        to rest; one that ended meanwhile is named with its status and the
        end of its output, which a busy one has not."""
        program = program or self.program
        if program.at_rest():
            return
        status = program.process.poll()
        if status is not None:
            self.fail("the program ended with status %d instead of coming to rest; its output ends:\n%s"
                      % (status, program.output()[-4000:]))
        self.fail("the program stayed busy")

    def wait_title(self, part, seconds=90):
        def titled():
            window = main_window()
            return window if window and part in window_name(window) else None

        window = wait_for(titled, seconds)
        self.assertIsNotNone(window, f"no main window titled with {part!r}")
        return window

    def screenshot(self, name):
        return screenshot(self.folder, name)

    def close(self, program, window):
        self.assertEqual(program.close(window), 0)

    def dialogs(self, program):
        return program.dialogs()

    def dismiss_message(self, program, seconds=60):
        # A file dialog just answered can still be mapped while the box opens;
        # Return must reach the box.
        box = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in FILE_DIALOGS], seconds)
        self.assertTrue(box, "no message box")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10))

    def choose_file(self, title, path):
        self.assertTrue(choose_file(title, path), title)

    def settings_before_start(self, text):
        write_settings(self.folder, text)

    def log_area(self, window):
        """The rows of a log pane 400 pixels high, on the screen; in a window
        of 1024 x 768 with its frame, the upper part's least height leaves
        the pane a little less, and its column headers come lower."""
        x, y, w, h = geometry(window)
        return x + 60, y + h - 340, w - 120, 310

    def wait_painted(self, window, name="painted"):
        """Waits for the window to show its red header filler, there once the
        scan is processed (later on a busy machine); the screenshot."""
        x, y, w, h = geometry(window)

        def painted():
            shot = self.screenshot(name)
            header = pixels(shot, x + w // 2 - 40, y + 28, 80, 30)
            return shot if any(p == (255, 0, 0) for p in header) else None

        shot = wait_for(painted, 90, 1.0)
        self.assertTrue(shot, "no red header filler")
        return shot

    def log_shows(self, window, colour):
        """Whether the rows of the log pane show the colour on the screen."""
        return colour in pixels(self.screenshot("log"), *self.log_area(window))

    def program_copy(self, folder_name, with_resources=True):
        """The program with its data in a folder of the test's own."""
        folder = os.path.join(self.folder, folder_name)
        source = os.path.dirname(self.PROGRAM)
        shutil.copytree(os.path.join(source, "locale"), os.path.join(folder, "locale"))
        shutil.copy2(self.PROGRAM, folder)
        if with_resources:
            shutil.copy2(os.path.join(source, "resources.zip"), folder)
        return os.path.join(folder, os.path.basename(self.PROGRAM)), folder


def main(managed=True):
    """Runs the file's cases, with a window manager unless managed is false."""
    ProgramCase.PROGRAM, ProgramCase.TOOLS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    with window_manager() if managed else contextlib.nullcontext():
        unittest.main(module="__main__", verbosity=2)
