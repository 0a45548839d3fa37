#!/usr/bin/python3
"""Drives the real KD700PCSW program on a private X display with a window
manager: start-up with a scan, the main commands from the keyboard, what
closing leaves in the settings file.

usage: program_test.py PROGRAM TOOLS_DIR

Each case starts the program with fresh HOME and XDG folders and a recording
xdg-open first on PATH; screenshots are taken with ImageMagick's import and
read back through `convert ... txt:` so that nothing here depends on our code.
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
TOOLS = None
TITLE = "Talvo Pravik KD 700"
# Re-reading it makes the automatic gain of both processing chains refuse a
# negative length.
KERNEL_CONFIG_WITH_TWO_ERRORS = '{"AutoGain": {"HalfLenTriangle": -1}}'


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def wait_for(predicate, seconds=60.0, step=0.25):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def windows(name):
    found = run("xdotool", "search", "--onlyvisible", "--name", name).stdout.split()
    return found


def window_name(window):
    return run("xdotool", "getwindowname", window).stdout.strip()


def main_window():
    for window in windows(TITLE):
        if window_name(window).endswith(TITLE):
            return window
    return None


def key(window, *keys):
    run("xdotool", "windowactivate", "--sync", window)
    time.sleep(0.3)
    run("xdotool", "key", "--clearmodifiers", *keys)


def type_text(text):
    run("xdotool", "type", "--delay", "20", text)


def pixels(png, x, y, w, h):
    """The RGB values of a screen rectangle, read by ImageMagick."""
    out = run("convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-").stdout
    values = []
    for line in out.splitlines()[1:]:
        rgb = line.split("(")[1].split(")")[0].split(",")[:3]
        values.append(tuple(int(float(v)) for v in rgb))
    return values


def geometry(window):
    out = run("xdotool", "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=") for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def read_settings(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_string("[root]\n" + f.read())
    return parser


class Program:
    """One run of the program with its own folders."""

    def __init__(self, folder, args, env_extra=None, cwd=None, disclaimer=False, program=None):
        self.folder = folder
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"):
            path = os.path.join(folder, name.lower())
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        if not disclaimer and not os.path.exists(self.settings_file):
            # Only the disclaimer's own tests answer it.
            os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
            with open(self.settings_file, "w") as f:
                f.write("NoDisclaimer=1\n")
        env["PATH"] = os.path.join(folder, "bin") + os.pathsep + env["PATH"]
        env.update(env_extra or {})
        self.log = open(os.path.join(folder, "program.log"), "w")
        self.process = subprocess.Popen([program or PROGRAM] + args, env=env, cwd=cwd or folder, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    @property
    def settings_file(self):
        return os.path.join(self.folder, "xdg_config_home", "TPX", "settings.conf")

    def wait_exit(self, seconds=20):
        try:
            return self.process.wait(seconds)
        finally:
            self.log.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


FILE_DIALOGS = ("Select script file", "Save as")


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd700pcsw-")
        os.makedirs(os.path.join(self.folder, "bin"))
        # A recording xdg-open: the help command must hand it the page.
        self.opened = os.path.join(self.folder, "opened.txt")
        recorder = os.path.join(self.folder, "bin", "xdg-open")
        with open(recorder, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{self.opened}"\n')
        os.chmod(recorder, 0o755)
        self.scan = os.path.join(self.folder, "scans", "small.zscan")
        os.makedirs(os.path.dirname(self.scan))
        subprocess.check_call(["/usr/bin/python3", os.path.join(TOOLS, "make_zscan.py"), "scan", self.scan,
                               "--kind", "8x8", "--sample-distance", "20"], stdout=subprocess.DEVNULL)
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, args, **kw):
        program = Program(self.folder, args, **kw)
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
        path = os.path.join(self.folder, name)
        run("import", "-window", "root", path)
        keep = os.environ.get("KD_SCREENSHOT_DIR")
        if keep:
            shutil.copy(path, os.path.join(keep, name))
        return path

    def close(self, program, window):
        key(window, "alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def dialogs(self, program):
        """The program's shown windows besides the main window."""
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)).stdout.split()
        return [w for w in found if not window_name(w).endswith(TITLE)]

    def dismiss_message(self, program, seconds=60):
        # A file dialog just answered can still be mapped while the box opens;
        # Return must reach the box.
        box = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in FILE_DIALOGS], seconds)
        self.assertTrue(box, "no message box")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10))

    def test_start_with_scan_shows_it_and_closing_saves_the_layout(self):
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(" - " + TITLE)
        self.assertNotIn("[Read-Only]", window_name(window))
        # The lock file is held while the program runs.
        lock = os.path.join(self.folder, "xdg_runtime_dir", "TalvoPravikKD700IsRunning.lock")
        self.assertNotEqual(run("flock", "-n", lock, "true").returncode, 0)
        time.sleep(1.5)
        shot = self.screenshot("scan.png")
        x, y, w, h = geometry(window)
        header = pixels(shot, x + w // 2 - 40, y + 28, 80, 30)
        self.assertTrue(any(p == (255, 0, 0) for p in header), "no red header filler")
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
        chooser = wait_for(lambda: windows(title), 20)
        self.assertTrue(chooser, title)
        key(chooser[0], "ctrl+l")
        type_text(path)
        run("xdotool", "key", "Return")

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
        path = os.path.join(self.folder, "xdg_config_home", "TPX", "settings.conf")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("NoDisclaimer=1\n" + text)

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

    def open_settings(self, window):
        key(window, "alt+v")
        time.sleep(0.5)
        run("xdotool", "key", "s")
        dialog = wait_for(lambda: windows("^LX9 Settings$"), 20)
        self.assertTrue(dialog, "View > Settings... opened no settings dialog")
        time.sleep(0.5)
        return dialog[0]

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
        wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1.0)
            program = self.start([])
            window = self.wait_title(TITLE)
            time.sleep(1.0)
            self.close(program, window)
            settings = read_settings(program.settings_file)
            self.assertEqual(settings.get("root", "Maximized"), "1")
            self.assertFalse(settings.has_option("Positions", "MainFrame-w"))
        finally:
            os.environ["DISPLAY"] = previous
            wm.terminate()
            wm.wait()
            server.terminate()
            server.wait()


if __name__ == "__main__":
    PROGRAM, TOOLS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    # The window manager maximises, focuses and closes windows as a desktop would.
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    try:
        unittest.main(verbosity=2)
    finally:
        wm.terminate()
        wm.wait()
