#!/usr/bin/python3
"""Drives the real KD700PCSW program's report commands on a private X display
with a window manager: "Generate..." of the tools page with each format
chosen with xdotool, the two File menu commands, the 3D report's picture
against the screen (ImageMagick's import and compare), the report files gone after
alt+F4, and a report whose folder lies on a full disk or whose page is past
the file-size limit.

usage: report_program_test.py PROGRAM TOOLS_DIR

Each case starts the program with fresh HOME and XDG folders, a recording
xdg-open first on PATH and a desktop program for HTML pages and Word
documents known only in the test's HOME (tests/pc/program_driver.py).
"""
import os
import shutil
import signal
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program_driver import TITLE, focused, geometry, key, run, screenshot, wait_for  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

# The side bar's buttons are 50 pixels high with 5 between them; "Tools"
# comes three below "Param.", whose page is open at the start.
BUTTON_PITCH = 55
TOOLS_BELOW_PARAM = 3
# From the "doc" choice of the tools page: the "html" choice's label, and the
# "Generate..." button below the choices.
HTML_RIGHT_OF_DOC = 75
GENERATE_RIGHT_OF_DOC = 100
GENERATE_BELOW_DOC = 42
REPORT_FILE_SIZE_LIMIT = 4096


def screen(folder, name):
    """The screenshot's path and its pixels as rows of RGB values."""
    path = screenshot(folder, name)
    return path, rgb(path)


def rgb(path):
    """The picture's pixels as rows of RGB values, read by ImageMagick."""
    size = run("identify", "-format", "%w %h", path, check=True).stdout.split()
    raw = run("convert", path, "-depth", "8", "rgb:-", check=True, text=False).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(int(size[1]), int(size[0]), 3).astype(int)


def edge_pixels(pixels):
    """Pixels whose 3 x 3 neighbourhood is not of one colour."""
    padded = numpy.pad(pixels, ((1, 1), (1, 1), (0, 0)), mode="edge")
    height, width = pixels.shape[:2]
    edges = numpy.zeros((height, width), dtype=bool)
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            edges |= (padded[dy:dy + height, dx:dx + width] != pixels).any(axis=2)
    return edges


def box(mask):
    """(left, top, right, bottom) of the mask's true pixels, or None."""
    rows, cols = numpy.nonzero(mask)
    if len(rows) == 0:
        return None
    return cols.min(), rows.min(), cols.max(), rows.max()


def centre(rectangle):
    return (rectangle[0] + rectangle[2]) // 2, (rectangle[1] + rectangle[3]) // 2


def click_at(x, y):
    run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)), "click", "1", check=True)


def child_window_of_size(window, width, height):
    """The absolute (x, y) of the window's X child window of that size."""
    tree = run("xwininfo", "-tree", "-id", window).stdout
    for line in tree.splitlines():
        if f" {width}x{height}+" in line:
            child = line.split()[0]
            info = run("xwininfo", "-id", child).stdout
            values = dict(part.strip().split(":", 1) for part in info.splitlines() if ":" in part)
            return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    return None


class ReportProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.scan = os.path.join(self.folder, "scans", "reflectors.zscan")
        run("/usr/bin/python3", os.path.join(self.TOOLS, "make_reflector_scan.py"), self.scan, check=True)
        self.reports = os.path.join(self.folder, "xdg_cache_home", "TPX", "KD_700_Report", "TEMP_reflectors")
        self.associate()

    def associate(self):
        """A desktop program for both report types known only in the test's
        HOME; the program hands reports to the desktop's opener (the
        recording xdg-open) only when one is there."""
        share = os.path.join(self.folder, "home", ".local", "share")
        os.makedirs(os.path.join(share, "mime"))
        os.makedirs(os.path.join(share, "applications"))
        with open(os.path.join(share, "mime", "globs"), "w") as f:
            f.write("text/html:*.html\napplication/msword:*.doc\n")
        with open(os.path.join(share, "applications", "kd-viewer.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=kd-viewer %f\n"
                    "MimeType=text/html;application/msword;\n")
        with open(os.path.join(share, "applications", "defaults.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=kd-viewer.desktop\napplication/msword=kd-viewer.desktop\n")
        empty = os.path.join(self.folder, "data_dirs")
        os.makedirs(empty)
        # No association from the system: only the test's HOME counts.
        self.env = {"XDG_DATA_HOME": share, "XDG_DATA_DIRS": empty}

    def start(self, preexec=None):
        program = super().start(["-in", self.scan], env_extra=self.env, preexec=preexec)
        window = wait_for(lambda: next((w for w, name in program.windows() if name.endswith(" - " + TITLE)), None),
                          90)
        self.assertIsNotNone(window, "the scan never opened")
        self.assert_at_rest(program)
        # The window manager's part of the start shows in no processor time
        # of the program's: the window has the focus once it is done.
        self.assertTrue(focused(window), "the main window never had the focus")
        return program, window

    def opened_files(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as f:
            return f.read().splitlines()

    def expect_opened(self, name, count):
        """Waits for the count-th file handed to xdg-open; it must be the
        report folder's file of that name, there while the program runs."""
        self.assertTrue(wait_for(lambda: len(self.opened_files()) >= count, 60), f"{name} was not opened")
        opened = self.opened_files()
        self.assertEqual(len(opened), count, opened)
        self.assertEqual(opened[-1], os.path.join(self.reports, name))
        self.assertTrue(os.path.isfile(opened[-1]), opened[-1])

    def assertNoReports(self):
        """Nothing handed to xdg-open is left, nor any file in the report
        folder."""
        for path in self.opened_files():
            self.assertFalse(os.path.exists(path), path)
        left = [os.path.join(d, f) for d, _, files in os.walk(os.path.dirname(self.reports)) for f in files]
        self.assertEqual(left, [])

    def menu_report(self, window, letter):
        # The report before may still be on its way out; the menu opens once
        # the program is done with it.
        self.assert_at_rest()
        self.assertTrue(self.program.choose_menu(window, "alt+f", letter), "no File menu")

    def selected_format(self):
        """The centre of the tools page's selected radio button, the one
        thing drawn in the theme's blue beside the side bar's buttons; None
        while the page shows no single one."""
        _, pixels = screen(self.folder, "tools")
        left, top, right, bottom = self.button
        page = pixels[top - 100:bottom, right + 5:right + 320]
        blue = (page[:, :, 2] > 200) & (page[:, :, 0] < 100) & (page[:, :, 1] > 100) & (page[:, :, 1] < 170)
        found = box(blue)
        if found is None or found[2] - found[0] >= 30:
            return None
        x, y = centre(found)
        return x + right + 5, y + top - 100

    def show_tools_page(self, window):
        """Opens the tools page from the side bar; the doc choice's centre,
        selected at the start."""
        left, top, _, _ = geometry(window)

        def open_button():
            # Below the red header and left of the view, wherever the window
            # was placed, once the window is painted.
            _, pixels = screen(self.folder, "start")
            red = (pixels[:, :, 0] > 200) & (pixels[:, :, 1] < 40) & (pixels[:, :, 2] < 40)
            return box(red[top + 90:, left:left + 300])

        param = wait_for(open_button, 60, 0.5)
        self.assertIsNotNone(param, "no open side-bar button")
        self.button = param[0] + left, param[1] + top + 90, param[2] + left, param[3] + top + 90
        x, y = centre(self.button)
        click_at(x, y + TOOLS_BELOW_PARAM * BUTTON_PITCH)
        doc = wait_for(self.selected_format, 60, 0.5)
        self.assertIsNotNone(doc, "no selected format on the tools page")
        return doc

    def generate(self, doc, html):
        """Chooses a format with a click on it, as a user would, checks that
        it is the chosen one and clicks "Generate..." below the choices.
        "html" lies right of "doc"; the button spans the page."""
        choice = (doc[0] + HTML_RIGHT_OF_DOC, doc[1]) if html else doc
        # The report before may still be on its way out: the page takes the
        # click once the program is done with it.
        self.assert_at_rest()
        click_at(*choice)

        def chosen():
            found = self.selected_format()
            if found is None or abs(found[1] - doc[1]) >= 3:
                return False
            return found[0] - doc[0] > HTML_RIGHT_OF_DOC // 2 if html else abs(found[0] - doc[0]) < 3

        self.assertTrue(wait_for(chosen, 30, 0.5), "html is not chosen" if html else "doc is not chosen")
        click_at(doc[0] + GENERATE_RIGHT_OF_DOC, doc[1] + GENERATE_BELOW_DOC)

    def test_generate_and_menu_commands_open_the_reports_and_exit_removes_them(self):
        program, window = self.start()
        doc = self.show_tools_page(window)
        self.generate(doc, html=True)
        self.expect_opened("report.html", 1)
        self.generate(doc, html=False)
        self.expect_opened("reflectors.doc", 2)
        self.menu_report(window, "h")
        self.expect_opened("report.html", 3)
        self.menu_report(window, "d")
        self.expect_opened("reflectors.doc", 4)
        self.assertFalse(program.dialogs(), "a box besides the reports")
        self.assertEqual(program.close(window), 0)
        self.assertNoReports()

    def test_without_a_program_the_box_says_where_the_report_is_and_opens_its_folder(self):
        # The desktop knows no program for either report type.
        bare = os.path.join(self.folder, "bare_share")
        os.makedirs(bare)
        self.env["XDG_DATA_HOME"] = bare
        program, window = self.start()
        self.menu_report(window, "h")
        # The box carries the program's name as its caption, as the main
        # window ends with it.
        boxes = wait_for(lambda: [w for w, name in program.windows() if name == TITLE], 60)
        self.assertTrue(boxes, "no box with the program's caption")
        shot = screenshot(self.folder, "no_program")
        if os.environ.get("KD_KEEP_SCREENSHOTS"):
            shutil.copy(shot, os.environ["KD_KEEP_SCREENSHOTS"])
        self.assertFalse(self.opened_files(), "something was opened before the answer")
        # Return answers "Yes": the report's folder goes to the desktop's opener.
        key(boxes[0], "Return")
        self.assertTrue(wait_for(lambda: self.opened_files(), 30), "the folder was not opened")
        self.assertEqual(self.opened_files(), [self.reports])
        self.assertTrue(os.path.isfile(os.path.join(self.reports, "report.html")))
        self.assertEqual(program.close(window), 0)

    def expect_refused_report(self, preexec=None):
        """The HTML report from the File menu: a box for the script's failure,
        then one for the failed report; nothing opened, nothing left in the
        report folder but the disk's filler, the program running on. The
        report puts the views back as they were, so closing has nothing to
        save and asks nothing, even where no save could be written."""
        program, window = self.start(preexec)
        self.menu_report(window, "h")
        for shot in ("script_failed", "report_failed"):
            boxes = wait_for(program.dialogs, 90)
            self.assertTrue(boxes, "no box for " + shot)
            screenshot(self.folder, shot)
            key(boxes[0], "Return")
            self.assertTrue(wait_for(lambda: boxes[0] not in program.dialogs(), 30), "the box stayed")
        self.assertFalse(self.opened_files(), "a report was opened")
        left = [os.path.join(d, f) for d, _, files in os.walk(os.path.dirname(self.reports)) for f in files
                if f != "filler"]
        self.assertEqual(left, [], "the report folder keeps what the report did not finish")
        self.assertIsNone(program.process.poll(), "the program ended")
        key(window, "alt+F4")
        self.assertEqual(program.wait_exit(60), 0)

    def test_a_report_on_a_full_disk_says_so_and_leaves_no_page(self):
        # The report folder on a disk filled to the last byte: the page and
        # its pictures cannot be written.
        folder = os.path.dirname(self.reports)
        os.makedirs(folder, mode=0o700)
        with full_disk(folder) as disk:
            if disk is None:
                self.skipTest("no tmpfs can be mounted here")
            os.chmod(disk, 0o700)
            fill(disk, 0)
            self.expect_refused_report()

    def test_a_report_past_the_file_size_limit_says_so_and_leaves_no_page(self):
        # Below the page and the scan, above the section pictures and what the
        # program writes at its start; SIGXFSZ at its default, which the
        # program ignores itself.
        self.expect_refused_report(file_size_limit(REPORT_FILE_SIZE_LIMIT, signal.SIG_DFL))

    def test_3d_report_picture_is_the_view_on_the_screen(self):
        program, window = self.start()
        key(window, "ctrl+3")
        self.assert_at_rest(program)
        self.menu_report(window, "h")
        self.expect_opened("report.html", 1)
        picture = os.path.join(self.reports, "view3d.png")
        self.assertTrue(os.path.isfile(picture), "the 3D report has no screenshot")
        kept = os.path.join(self.folder, "view3d.png")
        shutil.copy(picture, kept)
        width, height = (int(v) for v in run("identify", "-format", "%w %h", kept, check=True).stdout.split())
        where = child_window_of_size(window, width, height)
        self.assertIsNotNone(where, f"no {width}x{height} view in the main window")
        shot, pixels = screen(self.folder, "view3d_screen")
        view = os.path.join(self.folder, "view3d_on_screen.png")
        run("convert", shot, "-crop", f"{width}x{height}+{where[0]}+{where[1]}", "+repage", view, check=True)
        # compare prints the count of differing pixels on its error output.
        compared = run("compare", "-metric", "AE", "-fuzz", "5%", kept, view, os.path.join(self.folder, "diff.png"))
        self.assertIn(compared.returncode, (0, 1), compared.stderr)
        differing = float(compared.stderr.split()[0])
        # The screen blends the anti-aliased edges of lines gamma-correctly
        # on its way to the window, the read-back linearly: those pixels
        # differ, and only those.
        grab = rgb(kept)
        on_screen = pixels[where[1]:where[1] + height, where[0]:where[0] + width]
        edges = edge_pixels(on_screen) | edge_pixels(grab)
        off = numpy.abs(grab - on_screen).max(axis=2) > 255 * 5 // 100
        self.assertLessEqual(differing, edges.sum())
        self.assertLess((off & ~edges).sum(), width * height // 1000)
        self.assertLess(off.sum(), width * height // 10)
        # Both show the same pixels drawn on the background: a grab drawn
        # less smoothly than the screen leaves the blends black.
        drawn = (grab.max(axis=2) > 12) != (on_screen.max(axis=2) > 12)
        self.assertLess(drawn.sum(), width * height // 1000, f"{drawn.sum()} pixels drawn on one side only")
        # The picture lies where the view is: a shift by one pixel matches
        # worse.
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            shifted = pixels[where[1] + dy:where[1] + dy + height, where[0] + dx:where[0] + dx + width]
            self.assertGreater((numpy.abs(grab - shifted).max(axis=2) > 255 * 5 // 100).sum(), off.sum())
        self.assertEqual(program.close(window), 0)
        self.assertNoReports()


if __name__ == "__main__":
    main()
