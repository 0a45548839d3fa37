#!/usr/bin/python3
"""Long work in the real program keeps its window painted: opening a full-size
8x8 scan (the model benchmarks' scan: 512 samples, as many A-scans as the
model's volumes take at that depth) through File > Open leaves no trace of the closed file dialog and
shows a painted busy message, a permittivity change shows it while the chain
runs again, and an endless script started with Ctrl+E shows
its stop message, ends at Esc with the box that says so, and the program opens a
scan afterwards.

usage: busy_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import TITLE, choose_file, geometry, key, run, screenshot, wait_for, window_name  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402

OPEN_DIALOG = "^Select scan file$"
SCRIPT_DIALOG = "^Select script file$"


def rgb(png):
    width, height = map(int, run("identify", "-format", "%w %h", png).stdout.split())
    data = run("convert", png, "-depth", "8", "rgb:-", text=False).stdout
    return np.frombuffer(data, np.uint8).reshape(height, width, 3)


def colours(picture, box):
    """The distinct colours inside a box (x, y, width, height)."""
    x, y, w, h = box
    part = picture[y:y + h, x:x + w].reshape(-1, 3)
    return len(np.unique(part, axis=0))


class BusyProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.scan = self.make_scan("cap8x8.zscan", "--kind", "8x8", "--samples", "512", "--ascans", "154",
                                   "--sample-time", "50", "--sample-distance", "8.57")

    def busy_windows(self, main):
        """The program's shown windows besides the main window and the file
        dialogs, with their places."""
        found = [(w, geometry(w)) for w, name in self.program.windows() if w != main and not name.startswith("Select ")]
        return [(w, box) for w, box in found if box]

    def test_open_paints_over_the_closed_dialog_and_shows_the_busy_message(self):
        self.start(["-dev"])
        window = self.program.main_window()
        self.assertIsNotNone(window)
        self.assert_at_rest()
        before_shot = rgb(screenshot(self.folder, "before"))
        key(window, "ctrl+o")
        chooser = wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", OPEN_DIALOG).stdout.split(),
                           30)
        self.assertTrue(chooser, "no open dialog")
        dialog_box = geometry(chooser[0])
        dialog_shot = rgb(screenshot(self.folder, "dialog"))
        # The dialog's trace: its pixels that differ from the window it
        # covered. Where both are the toolkit's plain grey, a painted page
        # looks like the dialog, so those pixels tell nothing.
        x, y, w, h = dialog_box
        dialog_area = dialog_shot[y:y + h, x:x + w]
        trace = np.any(dialog_area != before_shot[y:y + h, x:x + w], axis=2)
        self.assertTrue(choose_file(OPEN_DIALOG, self.scan))
        # Screenshots while the scan loads: the message is up and painted, and
        # where the dialog was the screen changed.
        shots = []

        def loaded():
            if window_name(window).endswith(" - " + TITLE):
                return True
            busy = self.busy_windows(window)
            if busy and not run("xdotool", "search", "--onlyvisible", "--name", OPEN_DIALOG).stdout.split():
                name = f"load{len(shots) + 1}"
                shot = rgb(screenshot(self.folder, name))
                shots.append(name)
                changed = np.any(shot[y:y + h, x:x + w] != dialog_area, axis=2)[trace].mean()
                self.assertGreater(changed, 0.5, f"{name}: the closed dialog is still on the screen")
                message = busy[0][1]
                self.assertGreater(colours(shot, message), 3, f"{name}: the busy message is not painted")
            return False

        wait_for(loaded, 60, 0.3)
        self.assertTrue(shots, "no busy message during the load")
        self.assertTrue(wait_for(lambda: window_name(window).endswith(" - " + TITLE), 60), "the scan did not open")
        self.assertEqual(self.program.close(window), 0)

    def test_a_permittivity_change_shows_the_busy_message_while_it_runs(self):
        # At the readers' cap the re-run lasts a while even on an idle
        # machine; with no delay its message is up from its start.
        scan = self.make_scan("atcap8x8.zscan", "--kind", "8x8", "--samples", "512", "--ascans", "280",
                              "--sample-distance", "4.75")
        self.start(["-dev", "-in", scan], env_extra={"KD_BUSY_MESSAGE_DELAY_MS": "0"})
        window = wait_for(lambda: next((w for w, name in self.program.windows() if name.endswith(" - " + TITLE)),
                                       None), 90)
        self.assertIsNotNone(window, "the scan did not open")
        self.assert_at_rest()
        # A click on the right of the permittivity slider's track moves it a
        # page; the track lies at a fixed place in the window's side bar.
        left, top, _, _ = geometry(window)
        run("xdotool", "mousemove", str(left + 320), str(top + 209), "click", "1")
        message = wait_for(lambda: self.busy_windows(window), 10, 0.1)
        self.assertTrue(message, "no busy message during the re-run")
        shot = rgb(screenshot(self.folder, "permittivity"))
        self.assertGreater(colours(shot, message[0][1]), 3, "the busy message is not painted")
        self.assertTrue(wait_for(lambda: not self.busy_windows(window), 60), "the message stayed")
        self.assertEqual(self.program.close(window), 0)

    def test_an_endless_script_shows_the_stop_message_and_ends_at_escape(self):
        script = os.path.join(self.folder, "endless.lua")
        with open(script, "w") as f:
            f.write("while true do end\n")
        self.start(["-dev"])
        window = self.program.main_window()
        self.assertIsNotNone(window)
        self.assert_at_rest()
        key(window, "ctrl+e")
        self.assertTrue(choose_file(SCRIPT_DIALOG, script), "no script dialog")
        message = wait_for(lambda: self.busy_windows(window), 5, 0.1)
        self.assertTrue(message, "no stop message")
        # The script runs on: the message is painted between the hook's turns.
        self.assertTrue(wait_for(lambda: colours(rgb(screenshot(self.folder, "script")), message[0][1]) > 3, 30),
                        "the stop message is not painted")
        # The endless loop keeps one processor busy until it stops, so the
        # program's processor time measures how long it ran on after the
        # press, which a loaded machine does not stretch as it stretches the
        # clock.
        started = self.program.cpu_seconds()
        # A short press, shorter than the 100 ms between the hook's turns,
        # counts all the same.
        run("xdotool", "keydown", "Escape", "sleep", "0.03", "keyup", "Escape")
        self.assertTrue(wait_for(lambda: "script stopped by the user" in self.program.output(), 5, 0.1),
                        "the log does not say the script was stopped")
        box = wait_for(lambda: [w for w, _ in self.busy_windows(window) if w != message[0][0]], 5, 0.1)
        self.assertTrue(box, "no box reports the stopped run")
        self.assertLess(self.program.cpu_seconds() - started, 2.0)
        screenshot(self.folder, "stopped")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not self.busy_windows(window), 10), "the box stayed")
        # The program still answers: it opens a scan.
        key(window, "ctrl+o")
        self.assertTrue(choose_file(OPEN_DIALOG, self.scan))
        self.assertTrue(wait_for(lambda: window_name(window).endswith(" - " + TITLE), 90), "no scan opened")
        self.assertEqual(self.program.close(window), 0)


if __name__ == "__main__":
    main()
