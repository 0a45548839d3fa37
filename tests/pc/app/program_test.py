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

    def __init__(self, folder, args, env_extra=None, cwd=None):
        self.folder = folder
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"):
            path = os.path.join(folder, name.lower())
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        env["PATH"] = os.path.join(folder, "bin") + os.pathsep + env["PATH"]
        env.update(env_extra or {})
        self.log = open(os.path.join(folder, "program.log"), "w")
        self.process = subprocess.Popen([PROGRAM] + args, env=env, cwd=cwd or folder, stdout=self.log,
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
        return path

    def close(self, program, window):
        key(window, "alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def dialogs(self, program):
        """The program's shown windows besides the main window."""
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)).stdout.split()
        return [w for w in found if not window_name(w).endswith(TITLE)]

    def dismiss_message(self, program, seconds=60):
        box = wait_for(lambda: self.dialogs(program), seconds)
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
