#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager, with another
writer of the same scan beside it (kd-tool open --set ... --save, or a second
program window), on an 8 x 8 scan at the reader's cap. h5py reads the file
after each step.

- The program saves its change, the other writer saves its own over it, and
  the program is closed: it writes nothing more, both changes stay, and no box
  comes up.
- The other writer saves after the program read the scan: the program's save
  asks. "Open Again" writes nothing and shows the other change; "Overwrite"
  stores the program's state; "Save As..." stores it in another file and
  leaves the scan as the other writer saved it; closing after another such
  save asks again, and "Discard My Changes" ends the program without writing.
  Opening another scan asks the same before it saves the open one.
- Two program windows: the first saves a change and the second, which read
  the scan before that, is asked when it saves its own.

usage: two_windows_program_test.py PROGRAM TOOLS_DIR [KD_TOOL]
"""
import json
import os
import shutil
import subprocess
import sys

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import choose_file, key, run, screenshot, type_into_concrete, wait_for, window_name  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402

KD_TOOL = None
# The 8 x 8 reader's cap: 512 samples, 280 A-scans per B-scan.
CAP = ["--kind", "8x8", "--samples", "512", "--ascans", "280"]
BOX_TITLE = "Save"


def settings(scan):
    """(permittivity, 3D surface threshold, comment) as the file holds them."""
    with h5py.File(scan, "r") as f:
        application = json.loads(f["/UserSettings/Application"][()])
        information = json.loads(f["/UserSettings/Information"][()])
    return (application["Processing"]["Permittivity"],
            application.get("Visualization", {}).get("3D", {}).get("SurfaceThreshold"),
            information.get("Comment"))


def written_settings(scan):
    """The settings once the file is there and whole, else None."""
    try:
        return settings(scan)
    except OSError:  # not there yet, or still being written
        return None


class TwoWindowsProgramTest(ProgramCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.scan = self.make_scan("wall.zscan", *CAP, "--permittivity", "4.0")

    def start(self, name="program"):
        """The program in a folder of its own with the scan open; (program,
        main window) once the scan is shown and the window is idle."""
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        program = super().start(["-dev", "-in", self.scan], folder=folder)
        window = program.scan_window(120)
        self.assertIsNotNone(window, "the scan did not open")
        self.settle(program, window)
        return program, window

    def settle(self, program, window):
        """Waits until the main window is the program's only window (no busy
        message, no box) twice in a row."""
        self.assertTrue(program.alone(window), "the program stayed busy")

    def change_permittivity(self, program, window, text):
        self.settle(program, window)
        type_into_concrete(window, text)
        run("xdotool", "key", "Return")
        self.settle(program, window)

    def save_elsewhere(self, threshold):
        """kd-tool's save of another setting, read from the file as it is now."""
        done = subprocess.run([KD_TOOL, "open", self.scan, "--set", "SurfaceThreshold=%d" % threshold, "--save"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def box(self, program, name):
        """The program's question box once it is painted; its screenshot is
        kept as name."""
        shown = wait_for(lambda: [w for w in program.dialogs() if window_name(w) == BOX_TITLE], 120)
        self.assertTrue(shown, "no question")
        # Mapped is not yet painted: painted once the program rests.
        self.assert_at_rest(program)
        screenshot(self.folder, name)
        return shown[0]

    def answer(self, program, box, keys):
        key(box, keys)
        self.assertTrue(wait_for(lambda: box not in [w for w, _ in program.windows()], 30), "the box stayed")

    def test_a_program_that_saved_and_changed_nothing_since_does_not_undo_a_later_save(self):
        program, window = self.start()
        self.change_permittivity(program, window, "9")
        key(window, "ctrl+s")
        self.assertTrue(wait_for(lambda: settings(self.scan)[0] == 9.0, 60), "the change was not saved")
        self.save_elsewhere(70)
        self.assertEqual(settings(self.scan)[:2], (9.0, 70))
        saved = os.stat(self.scan)
        self.assertEqual(program.close(window), 0)
        self.assertEqual(settings(self.scan)[:2], (9.0, 70))
        self.assertEqual((os.stat(self.scan).st_ino, os.stat(self.scan).st_mtime_ns),
                         (saved.st_ino, saved.st_mtime_ns), "closing wrote the scan")

    def test_a_save_over_another_writers_save_asks_and_does_what_was_chosen(self):
        program, window = self.start()
        threshold = settings(self.scan)[1]
        self.save_elsewhere(70)
        self.change_permittivity(program, window, "9")
        key(window, "ctrl+s")
        box = self.box(program, "asked_on_save")
        self.assertEqual(settings(self.scan)[:2], (4.0, 70))

        # Open Again: nothing written, the other change shown.
        self.answer(program, box, "alt+o")
        self.settle(program, window)
        self.assertEqual(settings(self.scan)[:2], (4.0, 70))
        key(window, "ctrl+s")
        self.settle(program, window)
        self.assertEqual(settings(self.scan)[:2], (4.0, 70), "the scan opened again lost the other change")

        # Overwrite: the program's state, as chosen.
        self.change_permittivity(program, window, "8")
        self.save_elsewhere(60)
        key(window, "ctrl+s")
        self.answer(program, self.box(program, "asked_again"), "alt+w")
        self.assertTrue(wait_for(lambda: settings(self.scan)[:2] == (8.0, 70), 60), settings(self.scan))
        self.settle(program, window)

        # Save As: the program's state in another file, the scan as the other
        # writer left it.
        self.change_permittivity(program, window, "7")
        self.save_elsewhere(50)
        key(window, "ctrl+s")
        self.answer(program, self.box(program, "asked_before_save_as"), "alt+a")
        copy = os.path.join(self.folder, "copy.zscan")
        self.assertTrue(program.name_saved_file(copy), "no save dialog")
        self.assertTrue(wait_for(lambda: (written_settings(copy) or (None,))[0] == 7.0, 60), "no copy")
        self.settle(program, window)
        self.assertEqual(settings(copy)[:2], (7.0, 70))
        self.assertEqual(settings(self.scan)[:2], (8.0, 50))

        # Closing after another writer's save asks again; discarding writes
        # nothing.
        self.change_permittivity(program, window, "6")
        self.scan, original = copy, self.scan
        self.save_elsewhere(40)
        key(window, "alt+F4")
        self.answer(program, self.box(program, "asked_on_closing"), "alt+d")
        self.assertEqual(program.wait_exit(60), 0)
        self.assertEqual(settings(copy)[:2], (7.0, 40))
        self.assertEqual(settings(original)[:2], (8.0, 50))
        self.assertNotEqual(threshold, 40)

    def test_opening_another_scan_asks_before_its_save_over_another_writers_save(self):
        other = os.path.join(self.folder, "other.zscan")
        shutil.copy(self.scan, other)
        program, window = self.start()
        self.change_permittivity(program, window, "9")
        self.save_elsewhere(70)
        key(window, "ctrl+o")
        self.assertTrue(choose_file("Select scan file", other, 30), "no open dialog")
        box = self.box(program, "asked_before_the_next_scan")
        self.assertEqual(settings(self.scan)[:2], (4.0, 70))
        self.answer(program, box, "alt+w")
        self.assertTrue(wait_for(lambda: window_name(window).startswith("Fixture") and
                                 not program.busy_messages() and settings(self.scan)[0] == 9.0, 120))
        self.settle(program, window)
        self.assertNotEqual(settings(self.scan)[1], 70, "the chosen overwrite kept the other change")
        self.assertEqual(program.close(window), 0)

    def test_two_program_windows_keep_both_changes_or_ask(self):
        first, first_window = self.start("first")
        second, second_window = self.start("second")
        self.change_permittivity(first, first_window, "9")
        key(first_window, "ctrl+s")
        self.assertTrue(wait_for(lambda: settings(self.scan)[0] == 9.0, 60), "the first window's change was lost")
        # The second window read the scan before the first one's save.
        self.change_permittivity(second, second_window, "5")
        key(second_window, "ctrl+s")
        box = self.box(second, "second_window_asked")
        self.assertEqual(settings(self.scan)[0], 9.0)
        self.answer(second, box, "alt+o")
        self.settle(second, second_window)
        self.assertEqual(settings(self.scan)[0], 9.0)
        # Both close: the first saved and changed nothing since, the second
        # opened the first one's save again and changed nothing.
        saved = os.stat(self.scan).st_mtime_ns
        self.assertEqual(first.close(first_window), 0)
        self.assertEqual(second.close(second_window), 0)
        self.assertEqual(settings(self.scan)[0], 9.0)
        self.assertEqual(os.stat(self.scan).st_mtime_ns, saved, "closing wrote the scan")


if __name__ == "__main__":
    KD_TOOL = os.path.abspath(sys.argv.pop(3))
    main()
