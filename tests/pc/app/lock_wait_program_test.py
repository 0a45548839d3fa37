#!/usr/bin/python3
"""A save in the real program while another process holds the scan's lock
(an open-file-description lock taken with fcntl, as our writers take it, held
until the test lets go): Ctrl+S brings up a painted busy message that says what it waits
for; a click on the project page's tab made meanwhile is not carried out
afterwards; Esc ends the wait while the lock is still held; the file is byte
for byte as it was, and the change stays in the program: a save once the lock
is free stores it (h5py). Closing meanwhile waits the same way; after Esc a
box asks whether to close without the changes, and the Esc does not answer
it. On an 8x8 scan at the readers' caps.

usage: lock_wait_program_test.py PROGRAM TOOLS_DIR
"""
import filecmp
import json
import os
import shutil
import subprocess
import sys
import time

import h5py

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (differing_pixels, geometry, key, message_text, pixels, run, screenshot,  # noqa: E402
                            wait_for)
from program_case import ProgramCase, main  # noqa: E402

# How long a wait for the program may take on a loaded machine.
WAIT_SECONDS = 60
# Takes the scan's lock as the program's writers do and holds it.
HOLDER = """
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR)
# struct flock: type, whence, start, length, pid
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
print("locked", flush=True)
# Held until the test lets go: it closes the standard input.
sys.stdin.read()
"""
# The project page's tab, from the main window's top left.
TAB = (100, 52)
# Pixels of the window that may differ between two pictures of the same
# state (the comment field's caret); another page changes far more.
DIFFERING_BUDGET = 0.002


def permittivity(scan):
    with h5py.File(scan, "r") as f:
        text = f["/UserSettings/Application"][()]
    document = json.loads(text.decode("utf-8") if isinstance(text, bytes) else text)
    return document["Processing"]["Permittivity"]


class LockWaitProgramTest(ProgramCase):
    def hold_lock(self, scan):
        """Another process holding the scan's lock until its standard input
        is closed."""
        holder = subprocess.Popen(["/usr/bin/python3", "-c", HOLDER, scan], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "locked")
        return holder

    def start_and_change(self):
        """The program on a cap scan whose permittivity was moved a page, drawn
        anew; the scan, its stored permittivity, the main window, its box and
        a screenshot of it."""
        scan = self.make_cap_scan()
        old = permittivity(scan)
        self.start(["-dev", "-in", scan])
        window = self.program.scan_window()
        self.assertIsNotNone(window, "the scan did not open")
        run("xdotool", "mousemove", "0", "0")
        self.assertIsNotNone(self.program.drawn_view(window), "the scan is not drawn")
        box = geometry(window)
        left, top, _, _ = box
        # A click on the right of the permittivity slider's track moves it a
        # page; the views are drawn anew for it.
        run("xdotool", "mousemove", str(left + 320), str(top + 209), "click", "1", "mousemove", "0", "0")
        return scan, old, window, box, self.program.settled_screenshot("before", box)

    def wait_message(self, before, what, shot):
        """The busy message once it is painted over the screenshot before;
        how long after the call it came up is printed."""
        start = time.monotonic()
        message = wait_for(self.program.busy_messages, WAIT_SECONDS, 0.05)
        shown = time.monotonic() - start
        self.assertTrue(message, "no message while the save waits")
        area = geometry(message[0])

        def painted():
            old_pixels = pixels(before, *area)
            new_pixels = pixels(screenshot(self.folder, shot), *area)
            return sum(a != b for a, b in zip(old_pixels, new_pixels)) > len(old_pixels) // 4

        self.assertTrue(wait_for(painted, WAIT_SECONDS, 0.1), "the message was not painted")
        print(f"message up {shown:.2f} s after {what}", file=sys.stderr)

    def escape(self):
        """A short press of Esc once the wait has asked whether to stop, from
        when on Esc is watched and the input made meanwhile is dropped."""
        self.assertTrue(wait_for(self.program.watching_escape, WAIT_SECONDS, 0.05),
                        "the wait never asked whether to stop")
        # Paces input: a short press.
        run("xdotool", "keydown", "Escape", "sleep", "0.03", "keyup", "Escape")
        self.assertTrue(wait_for(lambda: not self.program.busy_messages(), WAIT_SECONDS, 0.1),
                        "Esc did not end the wait")

    def test_a_save_waiting_for_another_writer_says_so_drops_clicks_and_gives_up_on_esc(self):
        scan, old, window, box, before = self.start_and_change()
        left, top, width, height = box
        reference = shutil.copy(scan, os.path.join(self.folder, "reference.zscan"))

        holder = self.hold_lock(scan)
        key(window, "ctrl+s")
        self.wait_message(before, "Ctrl+S", "waiting")
        run("xdotool", "mousemove", str(left + TAB[0]), str(top + TAB[1]), "click", "1", "mousemove", "0", "0")
        self.escape()
        self.assertIsNone(holder.poll(), "the wait ended only with the lock")
        self.assertEqual(self.program.dialogs(), [], "giving up showed a box")
        after = self.program.settled_screenshot("after", box)
        self.assertLessEqual(differing_pixels(before, after, box), DIFFERING_BUDGET * width * height,
                             "the click on the tab was carried out after the wait")
        self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan changed")

        # The change stayed in the program: once the lock is free, a save
        # stores it.
        holder.stdin.close()
        holder.wait(WAIT_SECONDS)
        key(window, "ctrl+s")
        self.assertTrue(wait_for(lambda: permittivity(scan) != old, 60), "the change was not saved")
        self.assertEqual(self.program.dialogs(), [])
        self.assertEqual(self.program.close(window), 0)

    def test_a_wait_given_up_at_shut_down_asks_whether_to_close_without_the_changes(self):
        scan, _, window, _, before = self.start_and_change()
        reference = shutil.copy(scan, os.path.join(self.folder, "reference.zscan"))
        holder = self.hold_lock(scan)
        key(window, "alt+F4")
        self.wait_message(before, "closing", "closing")
        self.escape()
        self.assertIsNone(holder.poll(), "the wait ended only with the lock")
        # The Esc that ended the wait does not answer the box.
        box = wait_for(self.program.dialogs, 10)
        self.assertTrue(box, "no box asks after the given-up save")
        screenshot(self.folder, "closing-box")
        text = message_text(box[0], 2)
        self.assertIn("the wait for it was given up, nothing was saved.", text)
        self.assertTrue(text.strip().endswith("or close it without them?"), text)
        key(box[0], "alt+c")
        self.assertEqual(self.program.wait_exit(30), 0)
        self.assertTrue(filecmp.cmp(scan, reference, shallow=False), "the scan changed")


if __name__ == "__main__":
    main()
