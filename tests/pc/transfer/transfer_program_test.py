#!/usr/bin/python3
"""Drives the real KD700PCSW on a private X display: a fake USB stick (a
folder tree named by KD_PROBE_ROOT) becomes a device when "Projects" is made
on it and goes when it is unmounted; a vanished archive folder gives its
message once; what closing leaves in the settings file.

usage: transfer_program_test.py PROGRAM TOOLS_DIR

Screenshots are taken with ImageMagick's import and compared with its
compare, so nothing here depends on our code.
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
INFO = """{
   "Info" : {
      "Comment" : "",
      "CreationDate" : "2026-01-05 10:00:00",
      "Customer" : "",
      "Location" : "",
      "Object" : "",
      "Operator" : "",
      "Projectname" : "%s"
   },
   "Product" : "KD 700",
   "ProjectInfo" : "Sensing"
}
"""


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def wait_for(predicate, seconds=60.0, step=0.2):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def window_name(window):
    return run("xdotool", "getwindowname", window).stdout.strip()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def make_project(root, name, scans=()):
    folder = os.path.join(root, "Projects", "PRJ_" + name)
    write(os.path.join(folder, "ProjectInfo.jpr"), INFO % name)
    for scan in scans:
        subprocess.check_call([sys.executable, os.path.join(TOOLS, "make_zscan.py"), "scan",
                               os.path.join(folder, scan), "--kind", "8x8", "--samples", "20", "--ascans", "8"],
                              stdout=subprocess.DEVNULL)


def read_settings(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_string("[root]\n" + f.read())
    return parser


def differing_pixels(a, b):
    out = run("compare", "-metric", "AE", "-fuzz", "5%", a, b, "null:")
    return int(float(out.stderr.split()[0]))


class TransferProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd-transfer-")
        self.env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"):
            path = os.path.join(self.folder, name.lower())
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        self.probe = os.path.join(self.folder, "probe")
        self.env["KD_PROBE_ROOT"] = self.probe
        sys_path = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1"
        os.makedirs(os.path.join(self.probe, "sys/devices", sys_path))
        os.makedirs(os.path.join(self.probe, "sys/dev/block"))
        os.symlink(os.path.join("../../devices", sys_path), os.path.join(self.probe, "sys/dev/block/8:17"))
        self.stick = os.path.join(self.folder, "media", "KD STICK")
        os.makedirs(self.stick)
        self.mount(True)
        self.archive = os.path.join(self.folder, "archive")
        make_project(self.archive, "Bridge", ["A.zscan"])
        self.settings = os.path.join(self.folder, "xdg_config_home", "TPX", "settings.conf")
        self.process = None

    def tearDown(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def mount(self, mounted):
        line = "40 1 8:17 / %s rw shared:1 - vfat /dev/sdb1 rw\n" % self.stick.replace(" ", "\\040")
        write(os.path.join(self.probe, "proc/self/mountinfo"), line if mounted else "")

    def start(self, settings):
        # The disclaimer would hold the window; its own tests answer it.
        write(self.settings, "NoDisclaimer=1\n" + settings)
        self.log = open(os.path.join(self.folder, "program.log"), "w")
        self.process = subprocess.Popen([PROGRAM], env=self.env, cwd=self.folder, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def windows(self):
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).stdout.split()
        return [(w, window_name(w)) for w in found]

    def main_window(self, seconds=90):
        def found():
            return next((w for w, name in self.windows() if name.endswith(TITLE)), None)
        window = wait_for(found, seconds)
        self.assertIsNotNone(window, "no main window")
        return window

    def dialogs(self):
        return [w for w, name in self.windows() if not name.endswith(TITLE)]

    def screenshot(self, name):
        path = os.path.join(self.folder, name + ".png")
        run("import", "-window", "root", path)
        keep = os.environ.get("KD_SCREENSHOT_DIR")
        if keep:
            shutil.copy(path, os.path.join(keep, name + ".png"))
        return path

    def close(self, window):
        run("xdotool", "windowactivate", "--sync", window)
        time.sleep(0.3)
        run("xdotool", "key", "--clearmodifiers", "alt+F4")
        self.assertEqual(self.process.wait(30), 0)
        self.log.close()

    def test_a_stick_appears_when_prepared_and_goes_when_unmounted(self):
        self.start(f"ArchivePath={self.archive}\n")
        window = self.main_window()
        time.sleep(3)
        self.assertEqual(self.dialogs(), [])
        before = self.screenshot("archive_only")

        make_project(self.stick, "Wall")
        made = time.monotonic()
        shown = None
        while time.monotonic() - made < 2.0:
            shot = self.screenshot("device_shown")
            if differing_pixels(before, shot) > 20000:
                shown = shot
                break
        self.assertIsNotNone(shown, "the device side did not appear within two seconds")
        time.sleep(0.5)
        shown = self.screenshot("device_shown")

        self.mount(False)
        time.sleep(2.0)
        hidden = self.screenshot("device_hidden")
        self.assertLess(differing_pixels(before, hidden), differing_pixels(before, shown) / 4)
        self.close(window)
        settings = read_settings(self.settings)
        self.assertEqual(settings.get("root", "ArchivePath"), self.archive)
        self.assertEqual(settings.get("ArchiveList", "Recent1"), self.archive)
        self.assertEqual(settings.get("root", "MakeBackupOnScanOverwrite"), "0")
        self.assertEqual(settings.get("ListArchiveProjects/columns", "Normal-0"), "200")

    def test_a_vanished_archive_folder_gives_its_message_once(self):
        gone = os.path.join(self.folder, "gone", "archive")
        self.start(f"ArchivePath={gone}\nMakeBackupOnScanOverwrite=1\nEmbedRawScanFile=1\n")
        box = wait_for(self.dialogs, 90)
        self.assertTrue(box, "no message box")
        self.screenshot("vanished_archive")
        run("xdotool", "windowactivate", "--sync", box[0])
        run("xdotool", "key", "--clearmodifiers", "Return")
        window = self.main_window()
        time.sleep(3)
        self.assertEqual(self.dialogs(), [], "a second message")
        self.close(window)
        # Without a default the folder is made again and kept.
        self.assertTrue(os.path.isdir(os.path.join(gone, "Projects")))
        settings = read_settings(self.settings)
        self.assertEqual(settings.get("root", "ArchivePath"), gone)
        self.assertEqual(settings.get("root", "MakeBackupOnScanOverwrite"), "1")
        self.assertEqual(settings.get("root", "EmbedRawScanFile"), "1")


if __name__ == "__main__":
    PROGRAM, TOOLS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
