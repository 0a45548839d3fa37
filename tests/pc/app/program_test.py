#!/usr/bin/python3
"""Drives the real KD700PCSW program on a private X display with a window
manager: start-up with a scan, the main commands from the keyboard, what
closing leaves in the settings file.

usage: program_test.py PROGRAM TOOLS_DIR

Each case starts the program with fresh HOME and XDG folders and a recording
xdg-open first on PATH (tests/pc/program_driver.py).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, Program, choose_file, geometry, key, main_window,  # noqa: E402
                            make_recording_xdg_open, pixels, read_settings, run, screenshot, type_text, wait_for,
                            window_manager, window_name, windows, write_settings)

PROGRAM = None
TOOLS = None
# Re-reading it makes the automatic gain of both processing chains refuse a
# negative length.
KERNEL_CONFIG_WITH_TWO_ERRORS = '{"AutoGain": {"HalfLenTriangle": -1}}'


FILE_DIALOGS = ("Select script file", "Save as")
# Settings of the analysis views the program stores in a scan and the
# generator leaves out, with the type each has.
STORED_ONLY_BY_THE_PROGRAM = ((("Visualization", "Cursor", "X"), float), (("Visualization", "Cursor", "Y"), float),
                              (("Visualization", "Cursor", "Z"), float), (("Visualization", "3D", "Camera"), dict))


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


class ProgramTest(unittest.TestCase):
    # A failure shows the whole of what reached standard error.
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd700pcsw-")
        # A recording xdg-open: the help command must hand it the page.
        self.opened = make_recording_xdg_open(self.folder)
        self.scan = os.path.join(self.folder, "scans", "small.zscan")
        os.makedirs(os.path.dirname(self.scan))
        subprocess.check_call(["/usr/bin/python3", os.path.join(TOOLS, "make_zscan.py"), "scan", self.scan,
                               "--kind", "8x8", "--sample-distance", "20"], stdout=subprocess.DEVNULL)
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, args, program=None, **kw):
        program = Program(program or PROGRAM, self.folder, args, **kw)
        self.programs.append(program)
        return program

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

    def test_start_with_scan_shows_it_and_closing_saves_the_layout(self):
        generated = application_settings(self.scan)
        for path, _ in STORED_ONLY_BY_THE_PROGRAM:
            self.assertIsNone(member(generated, path), path)
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(" - " + TITLE)
        self.assertNotIn("[Read-Only]", window_name(window))
        # The lock file is held while the program runs.
        lock = os.path.join(self.folder, "xdg_runtime_dir", "TalvoPravikKD700IsRunning.lock")
        self.assertNotEqual(run("flock", "-n", lock, "true").returncode, 0)
        x, y, w, h = geometry(window)

        # The window paints once the scan is processed, later on a busy machine.
        def painted():
            shot = self.screenshot("scan.png")
            header = pixels(shot, x + w // 2 - 40, y + 28, 80, 30)
            return shot if any(p == (255, 0, 0) for p in header) else None

        shot = wait_for(painted, 30, 1.0)
        self.assertTrue(shot, "no red header filler")
        view = pixels(shot, x + 20, y + 120, w - 40, h // 3)
        self.assertGreater(len(set(view)), 3, "the view shows nothing")
        self.close(program, window)
        self.assertEqual(run("flock", "-n", lock, "true").returncode, 0)
        settings = read_settings(program.settings_file)
        for name in ("MainFrame-x", "MainFrame-y", "MainFrame-w", "MainFrame-h"):
            self.assertTrue(settings.has_option("Positions", name), name)
        self.assertEqual(settings.get("Positions", "LogSash"), "-80")
        self.assertIn(settings.get("root", "Maximized"), ("0", "1"))
        self.assertTrue(settings.has_option("root", "file1"))
        # Closing wrote the views' settings into the scan; its own values stay.
        stored = application_settings(self.scan)
        for path, kind in STORED_ONLY_BY_THE_PROGRAM:
            self.assertIsInstance(member(stored, path), kind, path)
        self.assertEqual(member(stored, ("Processing", "Permittivity")),
                         member(generated, ("Processing", "Permittivity")))

    def test_open_raw_file_read_only_then_save_converts_it(self):
        raw = os.path.join(self.folder, "scans", "raw.zm")
        subprocess.check_call(["/usr/bin/python3", os.path.join(TOOLS, "make_zm.py"), "scan", raw, "--kind", "8x8"],
                              stdout=subprocess.DEVNULL)
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+o")
        chooser = wait_for(lambda: windows("^Select scan file$"), 20)
        self.assertTrue(chooser)
        key(chooser[0], "ctrl+l")
        type_text(raw)
        run("xdotool", "key", "Return")
        window = self.wait_title("[Read-Only] - " + TITLE)
        self.dismiss_message(program)
        time.sleep(1.0)
        key(window, "ctrl+s")
        saver = wait_for(lambda: windows("^Save as$"), 30)
        self.assertTrue(saver)
        target = os.path.join(self.folder, "scans", "converted.zscan")
        key(saver[0], "ctrl+a")
        type_text(target)
        run("xdotool", "key", "Return")
        window = wait_for(lambda: main_window() if os.path.exists(target) and "[Read-Only]" not in
                          window_name(main_window() or "0") else None, 90)
        self.assertIsNotNone(window, "the converted scan is not open writable")
        self.assertEqual(run("h5ls", target).returncode, 0)
        # The recent-file entry of the raw file reopens it read-only.
        key(window, "alt+f")
        time.sleep(0.5)
        run("xdotool", "key", "1")
        self.wait_title("[Read-Only] - " + TITLE)
        self.dismiss_message(program)
        window = main_window()
        key(window, "ctrl+3")
        key(window, "ctrl+2")
        self.close(program, window)
        settings = read_settings(program.settings_file)
        self.assertEqual(settings.get("root", "file1"), raw)
        self.assertEqual(settings.get("root", "LastOpenScanPath"), os.path.dirname(raw))

    def test_help_opens_the_page_and_log_pane_toggles(self):
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "F1")
        self.assertTrue(wait_for(lambda: os.path.exists(self.opened), 10), "xdg-open was not called")
        with open(self.opened) as f:
            page = f.read().strip()
        self.assertTrue(page.endswith(os.path.join("locale", "en_GB", "pravik_kd700_help", "index.html")), page)
        before = pixels(self.screenshot("before.png"), *geometry(window))
        key(window, "ctrl+l")
        time.sleep(1.0)
        after = pixels(self.screenshot("after.png"), *geometry(window))
        self.assertNotEqual(before, after, "Ctrl+L changed nothing")
        key(window, "ctrl+l")
        self.close(program, window)
        self.assertLess(int(read_settings(program.settings_file).get("Positions", "LogSash")), 0)

    def test_init_script_comes_from_the_configuration_folder(self):
        # A broken script in the working folder is never run; the one in the
        # configuration folder is, and its failure is reported.
        work = os.path.join(self.folder, "work")
        os.makedirs(work)
        with open(os.path.join(work, "init.lua"), "w") as f:
            f.write("this is not lua\n")
        program = self.start([], cwd=work)
        window = self.wait_title(TITLE)
        time.sleep(1.5)
        self.assertFalse(self.dialogs(program), "the working folder's init.lua was run")
        self.close(program, window)
        config = os.path.join(self.folder, "xdg_config_home", "TPX")
        os.makedirs(config, exist_ok=True)
        shutil.move(os.path.join(work, "init.lua"), os.path.join(config, "init.lua"))
        program = self.start([], cwd=work)
        self.dismiss_message(program)
        self.close(program, self.wait_title(TITLE))

    def test_insufficient_opengl_is_reported_unless_switched_off(self):
        program = self.start([], env_extra={"MESA_GL_VERSION_OVERRIDE": "2.0"})
        box = wait_for(lambda: windows("^Insufficient OpenGL profile$"), 30)
        self.assertTrue(box, "no requirements box")
        key(box[0], "Return")
        self.close(program, self.wait_title(TITLE))
        program = self.start(["-noglcheck"], env_extra={"MESA_GL_VERSION_OVERRIDE": "2.0"})
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        self.assertFalse(windows("^Insufficient OpenGL profile$"))
        self.close(program, window)

    def program_copy(self, folder_name, with_resources=True):
        """The program with its data in a folder of the test's own."""
        folder = os.path.join(self.folder, folder_name)
        source = os.path.dirname(PROGRAM)
        shutil.copytree(os.path.join(source, "locale"), os.path.join(folder, "locale"))
        shutil.copy2(PROGRAM, folder)
        if with_resources:
            shutil.copy2(os.path.join(source, "resources.zip"), folder)
        return os.path.join(folder, os.path.basename(PROGRAM)), folder

    def disclaimer(self, program):
        box = wait_for(lambda: windows("^Disclaimer - " + TITLE + "$"), 60)
        self.assertTrue(box, "no disclaimer")
        return box[0]

    def test_disclaimer_accepted_with_return_declined_with_escape_or_close_box(self):
        program = self.start([], disclaimer=True)
        key(self.disclaimer(program), "Return")
        self.close(program, self.wait_title(TITLE))
        # Nothing is stored: it comes again, and declining ends the program.
        # Escape, and the close box through the window manager.
        for answer in ("Escape", "alt+F4"):
            program = self.start([], disclaimer=True)
            key(self.disclaimer(program), answer)
            program.wait_exit()
            self.assertIsNone(main_window())

    def test_language_folder_picture_replaces_the_disclaimer(self):
        copy, folder = self.program_copy("with #, % and blanks")
        language = os.path.join(folder, "locale", "en_GB")
        # An invalid picture keeps the one from the archive (white ground).
        with open(os.path.join(language, "disclaimer.png"), "w") as f:
            f.write("not a picture")
        for expected in ((255, 255, 255), (0, 0, 255)):
            program = self.start([], disclaimer=True, program=copy)
            box = self.disclaimer(program)
            time.sleep(1.0)
            x, y, w, h = geometry(box)
            colours = pixels(self.screenshot("disclaimer.png"), x, y, w, h)
            self.assertGreater(colours.count(expected), w * h // 4, expected)
            key(box, "Escape")
            program.wait_exit()
            run("convert", "-size", "300x200", "xc:blue", "PNG24:" + os.path.join(language, "disclaimer.png"))

    def test_program_without_resource_archive_still_shows_its_window(self):
        copy, _ = self.program_copy("bare", with_resources=False)
        program = self.start([], program=copy)
        self.close(program, self.wait_title(TITLE))

    def test_log_pane_shows_coloured_rows(self):
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+l")
        time.sleep(1.0)
        x, y, w, h = geometry(window)
        shown = pixels(self.screenshot("log.png"), x, y + h // 2, w, h // 2)
        self.assertTrue((0, 255, 64) in shown, "no green info row")
        self.close(program, window)

    def choose_file(self, title, path):
        self.assertTrue(choose_file(title, path), title)

    def test_script_command_runs_the_chosen_script(self):
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        good = os.path.join(scripts, "good.lua")
        written = os.path.join(self.folder, "written.txt")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        bad = os.path.join(scripts, "bad.lua")
        with open(bad, "w") as f:
            f.write("error('stop here')\n")
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", bad)
        self.dismiss_message(program)
        self.close(program, window)
        self.assertEqual(read_settings(program.settings_file).get("root", "LastOpenScriptPath"), scripts)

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
        subprocess.check_call(["/usr/bin/python3", os.path.join(TOOLS, "make_zscan.py"), "scan", scan, "--kind",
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
        time.sleep(3.0)
        developer = "-dev" in args
        if developer:
            key(window, "ctrl+e")
            self.choose_file("^Select script file$", script)
            self.dismiss_message(program)
        # The image export lists the views by their names.
        key(window, "alt+f")
        time.sleep(0.5)
        run("xdotool", "key", "i")
        exporter = wait_for(lambda: windows("^Save Images$"), 30)
        self.assertTrue(exporter, "no image export dialog")
        time.sleep(1.5)
        shot = self.screenshot("image_export.png")
        if os.environ.get("KD_KEEP_SCREENSHOTS"):
            shutil.copy(shot, os.environ["KD_KEEP_SCREENSHOTS"])
        key(exporter[0], "Escape")
        self.assertTrue(wait_for(lambda: not windows("^Save Images$"), 10))
        # The 3D view, which the 3D export writes.
        key(window, "ctrl+3")
        time.sleep(2.0)
        key(window, "alt+f")
        time.sleep(0.5)
        run("xdotool", "key", "3")
        saver = wait_for(lambda: windows("^Save as$"), 30)
        self.assertTrue(saver, "no save dialog")
        key(saver[0], "Return")
        self.dismiss_message(program)
        exported = os.path.join(os.path.dirname(scan), "cap.x3d")
        self.assertGreater(os.path.getsize(exported), 0)
        # The next run writes it anew without the question to replace it.
        os.remove(exported)
        key(window, "ctrl+s")
        time.sleep(1.0)
        self.assertEqual('"Permittivity": 9.25' in json.dumps(application_settings(scan)), developer)
        return window

    def log_rows(self, window):
        """The log pane's rows (time, level, thread, tag, text), copied from
        the pane (Ctrl+A, Ctrl+C: one tab-separated line per row)."""
        key(window, "ctrl+l")
        time.sleep(1.0)
        x, y, w, h = self.log_area(window)
        run("xdotool", "mousemove", "--sync", str(x + w // 2), str(y + 10), "click", "1")
        time.sleep(0.5)
        run("xdotool", "key", "ctrl+a", "ctrl+c")
        time.sleep(0.5)
        text = run("xclip", "-o", "-selection", "clipboard").stdout
        key(window, "ctrl+l")
        time.sleep(0.5)
        return [line.split("\t", 4) for line in text.splitlines() if line.count("\t") >= 4]

    def test_3d_export_writes_x3d_beside_the_scan(self):
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(" - " + TITLE)
        time.sleep(1.5)
        key(window, "ctrl+3")
        time.sleep(1.5)
        target = os.path.join(os.path.dirname(self.scan), "small.x3d")
        for attempt in range(2):
            key(window, "alt+f")
            time.sleep(0.5)
            run("xdotool", "key", "3")
            saver = wait_for(lambda: windows("^Save as$"), 30)
            self.assertTrue(saver, "no save dialog")
            key(saver[0], "Return")
            if attempt == 1:
                # The existing file brings the overwrite question.
                time.sleep(1.0)
                question = [w for w in self.dialogs(program) if window_name(w) != "Save as"]
                self.assertTrue(question or len(windows("^Save as$")) > 0)
                run("xdotool", "key", "Escape")
                time.sleep(0.5)
                for left in windows("^Save as$"):
                    key(left, "Escape")
                break
            self.dismiss_message(program)
            self.assertTrue(os.path.exists(target), "no X3D file beside the scan")
            self.assertEqual(run("xmllint", "--noout", target).returncode, 0)
        time.sleep(1.0)
        self.close(program, window)

    def settings_before_start(self, text):
        write_settings(self.folder, text)

    def test_kernel_config_reread_errors_give_one_box(self):
        # Two stages complain on re-reading this configuration.
        config = os.path.join(self.folder, "xdg_config_home", "TPX", "kernel.cfg")
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(KERNEL_CONFIG_WITH_TWO_ERRORS)
        program = self.start([])
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertEqual(len(box), 1, "not one box")
        time.sleep(0.5)
        self.screenshot("kernel_config.png")
        key(box[0], "Return")
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        self.assertFalse(self.dialogs(program), "a second box")
        self.close(program, window)

    def log_area(self, window):
        """The rows of a log pane 400 pixels high, on the screen."""
        x, y, w, h = geometry(window)
        return x + 60, y + h - 370, w - 120, 340

    def test_log_pane_shows_red_rows_and_its_menu_clears_it(self):
        config = os.path.join(self.folder, "xdg_config_home", "TPX", "kernel.cfg")
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(KERNEL_CONFIG_WITH_TWO_ERRORS)
        self.settings_before_start("[Positions]\nLogSash=-400\n")
        program = self.start(["-dev"])
        self.dismiss_message(program)
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+l")
        time.sleep(1.0)
        shown = pixels(self.screenshot("log_red.png"), *self.log_area(window))
        self.assertTrue((255, 64, 48) in shown, "no red row")
        self.assertTrue((0, 255, 64) in shown, "no green row")
        # The context menu opens below the pointer; its one item is Clear.
        x, y, w, h = self.log_area(window)
        pointer = (x + w // 2, y + h // 2)
        run("xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1]), "click", "3")
        time.sleep(1.0)
        menu = pixels(self.screenshot("log_menu.png"), pointer[0] + 4, pointer[1] + 4, 60, 20)
        run("xdotool", "key", "Down", "Return")
        time.sleep(1.0)
        cleared = pixels(self.screenshot("log_cleared.png"), *self.log_area(window))
        self.assertFalse((255, 64, 48) in cleared, "red rows left")
        self.assertFalse((0, 255, 64) in cleared, "green rows left")
        # On the empty view the item is disabled: its text is greyed.
        run("xdotool", "mousemove", "--sync", str(pointer[0]), str(pointer[1]), "click", "3")
        time.sleep(1.0)
        disabled = pixels(self.screenshot("log_menu_disabled.png"), pointer[0] + 4, pointer[1] + 4, 60, 20)
        run("xdotool", "key", "Escape")
        self.assertLess(min(sum(p) for p in menu), 250, "the enabled item has no dark text")
        self.assertGreater(min(sum(p) for p in disabled), 350, "the item on an empty view is not greyed")
        time.sleep(0.5)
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
        time.sleep(1.5)
        key(window, "alt+f")
        time.sleep(0.5)
        run("xdotool", "key", "h")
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
        time.sleep(0.5)
        self.screenshot("report_no_program.png")
        key(box[0], "alt+n")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10))
        self.assertFalse(os.path.exists(self.opened), "xdg-open was called")
        self.close(program, window)

    def open_settings(self, window):
        key(window, "alt+v")
        time.sleep(0.5)
        run("xdotool", "key", "s")
        dialog = wait_for(lambda: windows("^LX9 Settings$"), 20)
        self.assertTrue(dialog, "View > Settings... opened no settings dialog")
        time.sleep(0.5)
        return dialog[0]

    def test_about_from_the_help_menu_shows_and_closes(self):
        program = self.start([])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "alt+h")
        time.sleep(0.5)
        run("xdotool", "key", "a")
        about = wait_for(lambda: windows("^About$"), 20)
        self.assertTrue(about, "Help > About... opened no About dialog")
        time.sleep(0.5)
        self.screenshot("about_from_menu.png")
        # "Close" sits centred at the dialog's bottom.
        _, _, w, h = geometry(about[0])
        run("xdotool", "mousemove", "--window", about[0], str(w // 2), str(h - 23), "click", "1")
        self.assertTrue(wait_for(lambda: not windows("^About$"), 10), "the About dialog stayed")
        self.close(program, window)

    def test_settings_from_the_view_menu_list_the_catalogues_and_the_em_module(self):
        copy, folder = self.program_copy("languages")
        catalogue = os.path.join(folder, "locale", "ja")
        os.makedirs(catalogue)
        po = os.path.join(self.folder, "ja.po")
        with open(po, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr "Language: ja\\nMIME-Version: 1.0\\nContent-Type: text/plain; charset=UTF-8\\n"\n\n'
                    'msgid "Please translate *this string* with the *real* native language name"\n'
                    'msgstr "Nihongo"\n')
        subprocess.check_call(["msgfmt", "-o", os.path.join(catalogue, "KD700PCSW.mo"), po])
        program = self.start(["-emsensor"], program=copy)
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        dialog = self.open_settings(window)
        # The catalogue's own name for its language is the second entry of
        # the language choice (after "English (United Kingdom)").
        run("xdotool", "mousemove", "--window", dialog, "190", "67", "click", "1")
        time.sleep(1.0)
        self.screenshot("settings_languages.png")
        run("xdotool", "mousemove_relative", "--", "0", "30", "click", "1")
        time.sleep(0.5)
        self.screenshot("settings.png")
        # Return would open the focused choice again: OK is clicked.
        run("xdotool", "mousemove", "--window", dialog, "243", "298", "click", "1")
        # Another language brings the restart notice.
        notice = wait_for(lambda: windows("^Language Selection$"), 20)
        self.assertTrue(notice, "no restart notice")
        key(notice[0], "Return")
        self.assertTrue(wait_for(lambda: not windows("^LX9 Settings$"), 10), "OK did not close the dialog")
        self.close(program, window)
        settings = read_settings(program.settings_file)
        self.assertEqual(settings.get("root", "Language"), "ja")
        self.assertTrue(settings.has_option("Modules/kd700_em_data", "Enable"), "the listed EM module")
        for name in ("Server", "ServerPort", "UserName", "Password", "AuthMethods", "Enabled"):
            self.assertTrue(settings.has_option("Proxy", name), name)

    def test_runaway_script_hits_the_time_limit_and_the_next_one_runs(self):
        # A log pane tall enough for the script's lines.
        self.settings_before_start("[Lua]\nRunTimeLimit=3\n[Positions]\nLogSash=-400\n")
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        loop = os.path.join(scripts, "loop.lua")
        with open(loop, "w") as f:
            f.write('print("counting sheep")\nwhile true do end\n')
        written = os.path.join(self.folder, "written.txt")
        good = os.path.join(scripts, "good.lua")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+l")
        time.sleep(0.5)
        started = time.monotonic()
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", loop)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertTrue(box, "no failure box")
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        time.sleep(0.5)
        self.screenshot("time_limit_box.png")
        self.dismiss_message(program)
        time.sleep(0.5)
        self.screenshot("time_limit_log.png")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        time.sleep(0.5)
        self.screenshot("script_succeeded.png")
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        self.close(program, window)

    def test_hostile_scripts_fail_and_the_program_answers_afterwards(self):
        # The three worst: one overflowed the C stack, two ran for ever with
        # Lua's hook off. Each ends in the failure box within its limit.
        self.settings_before_start("[Lua]\nRunTimeLimit=2\n[Positions]\nLogSash=-400\n")
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        hostile = {
            "pattern.lua": "string.find(string.rep('a', 300000), string.rep('a?', 300000))\n",
            "finalizer.lua": "local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end\n",
            "handler.lua": "xpcall(function() while true do end end, function() while true do end end)\n",
        }
        for name, text in hostile.items():
            with open(os.path.join(scripts, name), "w") as f:
                f.write(text)
        written = os.path.join(self.folder, "written.txt")
        good = os.path.join(scripts, "good.lua")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(TITLE)
        time.sleep(1.0)
        key(window, "ctrl+l")
        time.sleep(0.5)
        for name in hostile:
            started = time.monotonic()
            key(window, "ctrl+e")
            self.choose_file("^Select script file$", os.path.join(scripts, name))
            self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
            box = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in FILE_DIALOGS], 30)
            self.assertTrue(box, f"no failure box for {name}")
            self.assertLess(time.monotonic() - started, 15, name)
            time.sleep(0.5)
            self.screenshot(f"hostile_{name}.png")
            self.dismiss_message(program)
            self.assertIsNone(program.process.poll(), f"the program ended after {name}")
            time.sleep(0.5)
        self.screenshot("hostile_log.png")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        self.close(program, window)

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
                time.sleep(1.0)
                self.close(program, window)
            settings = read_settings(program.settings_file)
            self.assertEqual(settings.get("root", "Maximized"), "1")
            self.assertFalse(settings.has_option("Positions", "MainFrame-w"))
        finally:
            os.environ["DISPLAY"] = previous
            server.terminate()
            server.wait()


if __name__ == "__main__":
    PROGRAM, TOOLS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    with window_manager():
        unittest.main(verbosity=2)
