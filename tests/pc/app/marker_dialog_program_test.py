#!/usr/bin/python3
"""Drives the real KD700PCSW program under a window manager on the marker
edit dialog with the units in inches, on a scan at the 8 x 8 cap whose
markers our generator placed in whole millimetres: the dialog opens centred
over the main window, right of the side bar, and OK without an edit leaves
the stored millimetres exactly as they were (h5py reads the file after the
program closed), though the fields show them rounded to 0.1 inch.

usage: marker_dialog_program_test.py PROGRAM TOOLS_DIR
"""
import json
import os
import sys

import h5py
import numpy

from program_case import ProgramCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
import transfer_program_test as transfer  # noqa: E402
from program_driver import geometry, key, rgb, run, wait_for, window_name  # noqa: E402

# The side bar's buttons below the open "Param." one, 55 pixels apart.
BUTTON_PITCH = 55
ANNOTATIONS_BELOW_PARAM = 5


def annotations(scan):
    with h5py.File(scan, "r") as f:
        text = f["UserSettings/Markers/Annotations"][()]
    return json.loads(text.decode("utf-8") if isinstance(text, bytes) else text)["Values"]


def box(mask):
    rows, cols = numpy.nonzero(mask)
    return (cols.min(), rows.min(), cols.max(), rows.max()) if len(rows) else None


class MarkerDialogTest(ProgramCase):
    def param_button(self, window):
        """The open side-bar button, red, below the header and left of the
        view, once the window is painted."""
        left, top, _, _ = geometry(window)

        def found():
            pixels = rgb(self.screenshot("opened")).astype(int)
            red = (pixels[:, :, 0] > 200) & (pixels[:, :, 1] < 40) & (pixels[:, :, 2] < 40)
            inside = box(red[top + 90:, left:left + 300])
            return inside and (inside[0] + left, inside[1] + top + 90, inside[2] + left, inside[3] + top + 90)

        button = wait_for(found, 60, 0.5)
        self.assertTrue(button, "no open side-bar button")
        return button

    def marker_row(self, button):
        """A point on a row of the markers page's list, right of the side
        bar: a band of ink in the list's white body."""
        def found():
            pixels = transfer.screen(self.screenshot("markers"))
            region = pixels[button[1] - 80:button[1] + 150, button[2] + 12:button[2] + 260]
            white = transfer.runs((region == 255).all(axis=2).mean(axis=1) > 0.5, 20)
            if not white:
                return None
            body = max(white, key=lambda run: run[1] - run[0])
            ink = transfer.runs((region[body[0]:body[1]] < 128).any(axis=2).any(axis=1), 4)
            return ink and (button[2] + 52, button[1] - 80 + body[0] + (ink[0][0] + ink[0][1]) // 2)

        row = wait_for(found, 20)
        self.assertTrue(row, "no marker row")
        return row

    def test_ok_without_an_edit_keeps_the_stored_millimetres_in_inches(self):
        scan = os.path.join(self.folder, "scans", "markers.zscan")
        run(sys.executable, os.path.join(self.TOOLS, "make_zscan.py"), "scan", scan, "--kind", "8x8",
            "--samples", "512", "--ascans", "280", "--markers", check=True)
        stored = annotations(scan)
        self.settings_before_start("Units=Imperial\n")
        program = self.start(["-in", scan])
        window = program.scan_window()
        self.assertIsNotNone(window, "the scan did not open")
        button = self.param_button(window)
        transfer.click(((button[0] + button[2]) // 2, (button[1] + button[3]) // 2
                        + ANNOTATIONS_BELOW_PARAM * BUTTON_PITCH))
        transfer.click(self.marker_row(button), repeat="2")
        dialog = wait_for(program.dialogs, 20)
        self.assertTrue(dialog, "no marker dialog")
        self.assertIn("Annotation", window_name(dialog[0]))
        self.screenshot("marker_dialog")
        x, y, width, height = geometry(dialog[0])
        main_x, main_y, main_width, main_height = geometry(window)
        self.assertGreater(x, button[2], "the dialog covers the side bar")
        self.assertLess(abs(x + width // 2 - (main_x + main_width // 2)), 40, "not centred over the window")
        self.assertLess(abs(y + height // 2 - (main_y + main_height // 2)), 60, "not centred over the window")
        # Into the annotation text, which fills the dialog's middle, and on
        # past Cancel to OK; the position fields keep the rounded values they
        # show.
        transfer.click((x + width // 2, y + height // 2))
        key(dialog[0], "Tab", "Tab")
        key(dialog[0], "Return")
        self.assertTrue(wait_for(lambda: not program.dialogs(), 20), "the dialog stayed")
        self.close(program, window)
        self.assertEqual(annotations(scan), stored)


if __name__ == "__main__":
    main()
