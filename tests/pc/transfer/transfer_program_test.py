#!/usr/bin/python3
"""Drives the real KD700PCSW on a private X display: a fake USB stick (a
folder tree named by KD_PROBE_ROOT) becomes a device when "Projects" is made
on it and goes when it is unmounted; a vanished archive folder gives its
message once; what closing leaves in the settings file.

usage: transfer_program_test.py PROGRAM TOOLS_DIR

Screenshots (tests/pc/program_driver.py) are compared with ImageMagick's
compare, so nothing here depends on our code.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import Program, key, read_settings, run, screenshot, wait_for, write_settings  # noqa: E402

PROGRAM = None
TOOLS = None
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


def differing_pixels(a, b):
    out = run("compare", "-metric", "AE", "-fuzz", "5%", a, b, "null:")
    return int(float(out.stderr.split()[0]))


class TransferProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kd-transfer-")
        self.probe = os.path.join(self.folder, "probe")
        sys_path = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1"
        os.makedirs(os.path.join(self.probe, "sys/devices", sys_path))
        os.makedirs(os.path.join(self.probe, "sys/dev/block"))
        os.symlink(os.path.join("../../devices", sys_path), os.path.join(self.probe, "sys/dev/block/8:17"))
        self.stick = os.path.join(self.folder, "media", "KD STICK")
        os.makedirs(self.stick)
        self.mount(True)
        self.archive = os.path.join(self.folder, "archive")
        make_project(self.archive, "Bridge", ["A.zscan"])
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def mount(self, mounted):
        line = "40 1 8:17 / %s rw shared:1 - vfat /dev/sdb1 rw\n" % self.stick.replace(" ", "\\040")
        write(os.path.join(self.probe, "proc/self/mountinfo"), line if mounted else "")

    def start(self, settings):
        write_settings(self.folder, settings)
        self.program = Program(PROGRAM, self.folder, env_extra={"KD_PROBE_ROOT": self.probe})
        self.settings = self.program.settings_file

    def main_window(self):
        window = self.program.main_window()
        self.assertIsNotNone(window, "no main window")
        return window

    def dialogs(self):
        return self.program.dialogs()

    def screenshot(self, name):
        return screenshot(self.folder, name)

    def wait_for_screen(self, name, condition, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            shot = self.screenshot(name)
            if condition(shot):
                return shot
            time.sleep(0.2)
        return None

    def close(self, window):
        self.assertEqual(self.program.close(window), 0)

    def test_a_stick_appears_when_prepared_and_goes_when_unmounted(self):
        self.start(f"ArchivePath={self.archive}\n")
        window = self.main_window()
        time.sleep(3)
        self.assertEqual(self.dialogs(), [])
        before = self.screenshot("archive_only")

        make_project(self.stick, "Wall")
        # The watcher looks once a second; a loaded machine may take longer
        # to show it, so the wait is generous and only the outcome counts.
        shown = self.wait_for_screen("device_shown", lambda shot: differing_pixels(before, shot) > 20000)
        self.assertIsNotNone(shown, "the device side did not appear")
        time.sleep(0.5)
        shown = self.screenshot("device_shown")

        self.mount(False)
        hidden = self.wait_for_screen(
            "device_hidden", lambda shot: differing_pixels(before, shot) < differing_pixels(before, shown) / 4)
        self.assertIsNotNone(hidden, "the device side did not go")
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
        key(box[0], "Return")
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
