#!/usr/bin/python3
"""Drives the real KD700PCSW program on scans as the device writes them: an
8x8 image scan at the reader's cap (280 A-scans of 512 samples per B-scan)
shows its picture without an error box, and a scan whose file brings two
drill holes and two annotations (written by our generator, never added
through the program) shows their glyphs in the 2D view, also after closing
(which saves the settings into the scan) and opening it again; a scan that
stores no view colours opens on a black background with white rulers.

usage: real_scans_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import geometry, pixels, screenshot, wait_for, window_name  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402

# The marker colours placed_markers() of make_zscan.py stores.
DRILLHOLE = (255, 128, 0)
ANNOTATION = (255, 0, 255)


def near(pixel, colour, tolerance=60):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class RealScansTest(ProgramCase):
    def show(self, scan, shot):
        """Starts the program on the scan; the main window and the first
        screenshot whose view area shows a drawn picture."""
        program = self.start(["-in", scan])
        window = program.main_window()
        self.assertTrue(window, "no main window")
        self.assertTrue(wait_for(lambda: " - " in window_name(window), 120),
                        "the scan did not open")
        x, y, w, h = geometry(window)

        # The render view fills the right part of the analysis page; the
        # scan is drawn once the cross sections' blue covers much of it
        # (the page paints its controls before the scan is processed).
        def drawn():
            path = screenshot(self.folder, shot)
            view = pixels(path, x + int(w * 0.42), y + 120, int(w * 0.55), int(h * 0.65))
            blue = sum(1 for r, g, b in view if b > 100 and r < 60 and g < 60)
            return (path, view) if blue > 5000 else None

        found = wait_for(drawn, 120, 1.0)
        self.assertTrue(found, "no picture drawn")
        self.assertEqual(program.dialogs(), [], "a box was shown")
        return program, window, found[1]

    def test_full_size_8x8_scan_shows_its_picture(self):
        scan = self.make_scan("full.zscan", "--kind", "8x8", "--samples", "512", "--ascans", "280")
        program, window, view = self.show(scan, "full.png")
        self.assertGreater(len(set(view)), 100, "the picture has too few colours")
        self.assertEqual(program.close(window, 60), 0)

    def test_markers_stored_in_the_file_are_drawn_before_and_after_a_save(self):
        scan = self.make_scan("markers.zscan", "--kind", "8x8", "--sample-distance", "20", "--markers")
        for shot in ("markers.png", "markers-reopened.png"):
            program, window, view = self.show(scan, shot)
            holes = sum(1 for p in view if near(p, DRILLHOLE))
            notes = sum(1 for p in view if near(p, ANNOTATION))
            self.assertGreater(holes, 50, shot + ": no drill-hole glyphs")
            self.assertGreater(notes, 50, shot + ": no annotation glyphs")
            self.assertEqual(program.close(window, 60), 0)

    def test_a_scan_without_stored_colours_opens_on_black_with_white_rulers(self):
        # The generator stores no view colours; the render views start white.
        scan = self.make_scan("quick.zscan", "--kind", "quick", "--ascans", "400")
        program, window, view = self.show(scan, "quick.png")
        black = sum(1 for p in view if max(p) < 30)
        white = sum(1 for p in view if min(p) > 225)
        self.assertGreater(black, len(view) // 20, "the background is not black")
        self.assertLess(white, len(view) // 10, "the background is white")
        self.assertGreater(white, 200, "no white ruler labels")
        self.assertEqual(program.close(window, 60), 0)


if __name__ == "__main__":
    main()
