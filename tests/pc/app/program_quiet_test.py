#!/usr/bin/python3
"""Drives an ordinary run of the real KD700PCSW program on a private X display
with a window manager: nothing reaches standard error, and the developer
mode's log pane holds no error row.

usage: program_quiet_test.py PROGRAM TOOLS_DIR (tests/pc/app/program_case.py)
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, key, run, wait_for, windows)  # noqa: E402
from program_case import INFO_GREEN, ProgramCase, application_settings, main  # noqa: E402


class ProgramQuietTest(ProgramCase):
    def test_ordinary_run_keeps_standard_error_empty_and_the_log_free_of_errors(self):
        """Open an 8 x 8 scan at the reader's caps, look at the image export's
        views, change the view, export it in 3D, save and close. In an
        ordinary run nothing at all reaches standard error (neither the
        toolkit, nor VTK, nor the scan file, the settings or the model).
        Developer mode, which mirrors debug records to standard error (the
        stand-in for the debugger's channel), also changes the permittivity
        through a script (its command is a developer's one) and its log pane
        must hold no error row."""
        scan = os.path.join(self.folder, "scans", "cap.zscan")
        subprocess.check_call(["/usr/bin/python3", os.path.join(self.TOOLS, "make_zscan.py"), "scan", scan, "--kind",
                               "8x8", "--ascans", "280", "--samples", "512"], stdout=subprocess.DEVNULL)
        script = os.path.join(self.folder, "permittivity.lua")
        with open(script, "w") as f:
            f.write("local k = ProcessChain()\nk:SetPermittivity(9.25)\n")
        self.settings_before_start("[Positions]\nLogSash=-400\n")
        errors = os.path.join(self.folder, "stderr.txt")
        window = self.ordinary_run([], scan, script, errors)
        self.close(self.programs[-1], window)
        with open(errors) as f:
            self.assertEqual(f.read(), "")
        window = self.ordinary_run(["-dev"], scan, script, errors)
        rows = self.log_rows(window)
        self.assertTrue(rows, "no log rows copied")
        self.assertEqual([row for row in rows if row[1] in ("error", "fatal_error")], [])
        self.close(self.programs[-1], window)

    def ordinary_run(self, args, scan, script, errors):
        """Opens the scan, runs the script in developer mode, looks at the
        image export, exports the 3D view and saves; the main window."""
        # The file chooser keeps its settings in memory: the test display has
        # no session bus for the desktop's settings store.
        program = self.start(args + ["-in", scan], stderr_file=errors, env_extra={"GSETTINGS_BACKEND": "memory"})
        window = self.wait_title(" - " + TITLE)
        self.wait_painted(window)
        developer = "-dev" in args
        if developer:
            key(window, "ctrl+e")
            self.choose_file("^Select script file$", script)
            self.dismiss_message(program)
        # The image export lists the views by their names.
        self.assertTrue(program.choose_menu(window, "alt+f", "i"), "no File menu")
        exporter = wait_for(lambda: windows("^Save Images$"), 30)
        self.assertTrue(exporter, "no image export dialog")
        shot = self.screenshot("image_export.png")
        if os.environ.get("KD_KEEP_SCREENSHOTS"):
            shutil.copy(shot, os.environ["KD_KEEP_SCREENSHOTS"])
        key(exporter[0], "Escape")
        self.assertTrue(wait_for(lambda: not windows("^Save Images$"), 30))
        # The 3D view, which the 3D export writes; the keys are handled in
        # order, so the menu opens on the 3D view.
        key(window, "ctrl+3")
        self.assertTrue(program.choose_menu(window, "alt+f", "3"), "no File menu")
        saver = wait_for(lambda: windows("^Save as$"), 30)
        self.assertTrue(saver, "no save dialog")
        key(saver[0], "Return")
        exported = os.path.join(os.path.dirname(scan), "cap.x3d")
        self.assertTrue(wait_for(lambda: os.path.exists(exported), 60), "no X3D file beside the scan")
        self.dismiss_message(program)
        self.assertGreater(os.path.getsize(exported), 0)
        # The next run writes it anew without the question to replace it.
        os.remove(exported)
        written = os.stat(scan).st_mtime_ns
        key(window, "ctrl+s")

        def saved():
            if os.stat(scan).st_mtime_ns == written:
                return None
            try:
                return application_settings(scan)
            except (OSError, KeyError, ValueError):
                # Read while the program still writes it.
                return None

        settings = wait_for(saved, 60, 0.5)
        self.assertTrue(settings, "the scan was not saved")
        self.assertEqual('"Permittivity": 9.25' in json.dumps(settings), developer)
        return window

    def log_rows(self, window):
        """The log pane's rows (time, level, thread, tag, text), copied from
        the pane (Ctrl+A, Ctrl+C: one tab-separated line per row)."""
        key(window, "ctrl+l")
        # The click must land on the rows: the pane is there once its green
        # info rows are.
        self.assertTrue(wait_for(lambda: self.log_shows(window, INFO_GREEN), 60, 0.5), "no log pane")
        x, y, w, h = self.log_area(window)
        run("xdotool", "mousemove", "--sync", str(x + w // 2), str(y + 10), "click", "1")
        run("xdotool", "key", "ctrl+a", "ctrl+c")

        def copied():
            text = run("xclip", "-o", "-selection", "clipboard").stdout
            return [line.split("\t", 4) for line in text.splitlines() if line.count("\t") >= 4]

        rows = wait_for(copied, 30, 0.5)
        key(window, "ctrl+l")
        return rows


if __name__ == "__main__":
    main()
