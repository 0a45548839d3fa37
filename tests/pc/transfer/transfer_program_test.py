#!/usr/bin/python3
"""Drives the real KD700PCSW on a private X display with a window manager: a
fake USB stick (a folder tree named by KD_PROBE_ROOT) becomes a device when
"Projects" is made on it and goes when it is unmounted; a vanished archive
folder gives its message once; what closing leaves in the settings file;
scans dragged between the lists, opened from the archive, cut and pasted
through the clipboard.

The lists are found on screenshots: white areas of the panel, their rows the
bands of ink in them.

usage: transfer_program_test.py PROGRAM TOOLS_DIR

Screenshots (tests/pc/program_driver.py) are compared with ImageMagick's
compare, so nothing here depends on our code.
"""
import json
import os
import shutil
import subprocess
import sys
import time

import h5py
import numpy

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "app"))
from program_driver import geometry, key, read_settings, run, wait_for, window_name, write_settings  # noqa: E402
from program_case import ProgramCase, main  # noqa: E402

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


def make_project(root, name, scans=(), samples=20, ascans=8, options=()):
    """A project folder with its information and generated scans (more
    options of the generator for each)."""
    folder = os.path.join(root, "Projects", "PRJ_" + name)
    write(os.path.join(folder, "ProjectInfo.jpr"), INFO % name)
    for scan in scans:
        subprocess.check_call([sys.executable, os.path.join(ProgramCase.TOOLS, "make_zscan.py"), "scan",
                               os.path.join(folder, scan), "--kind", "8x8", "--samples", str(samples),
                               "--ascans", str(ascans)] + list(options),
                              stdout=subprocess.DEVNULL)


def mount_stick(probe, stick, mounted=True):
    """Mounts the stick's folder as the fake USB stick below the probe root
    (KD_PROBE_ROOT), or unmounts it."""
    line = "40 1 8:17 / %s rw shared:1 - vfat /dev/sdb1 rw\n" % stick.replace(" ", "\\040")
    write(os.path.join(probe, "proc/self/mountinfo"), line if mounted else "")


def fake_stick(folder):
    """A fake USB stick named "KD STICK" below the folder, mounted: the probe
    root to hand the program as KD_PROBE_ROOT and the stick's folder."""
    probe = os.path.join(folder, "probe")
    sys_path = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1"
    os.makedirs(os.path.join(probe, "sys/devices", sys_path))
    os.makedirs(os.path.join(probe, "sys/dev/block"))
    os.symlink(os.path.join("../../devices", sys_path), os.path.join(probe, "sys/dev/block/8:17"))
    stick = os.path.join(folder, "media", "KD STICK")
    os.makedirs(stick)
    mount_stick(probe, stick)
    return probe, stick


def differing_pixels(a, b):
    out = run("compare", "-metric", "AE", "-fuzz", "5%", a, b, "null:")
    return int(float(out.stderr.split()[0]))


def screen(path):
    """The screenshot's pixels, rows by columns by RGB."""
    size = run("identify", "-format", "%w %h", path).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3).astype(int)


def runs(flags, shortest):
    """(first, last) of each run of true values at least shortest long."""
    found, start = [], None
    for index, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = index
        elif not flag and start is not None:
            if index - start >= shortest:
                found.append((start, index - 1))
            start = None
    return found


class Lists:
    """The four lists on the screen: (left, top, right, bottom) each, found
    as the white areas of the two halves of the window while nothing is
    selected."""

    def __init__(self, pixels, window):
        x, y, width, height = window
        self.areas = {}
        for side, (a, b) in (("device", (0.03, 0.2)), ("archive", (0.8, 0.95))):
            left, right = x + int(width * a), x + int(width * b)
            band = pixels[y:y + height, left:right]
            white = (band == 255).all(axis=2).mean(axis=1) > 0.5
            areas = runs(white, 40)
            if len(areas) < 2:
                continue
            for name, (top, bottom) in zip(("projects", "scans"), areas[-2:]):
                # Out to the list's own edges: the columns that stay mostly
                # white over its height.
                columns = (pixels[y + top:y + bottom] == 255).all(axis=2).mean(axis=0) > 0.5
                l, r = left, right
                while l > 0 and columns[l - 1]:
                    l -= 1
                while r < len(columns) - 1 and columns[r + 1]:
                    r += 1
                self.areas[side + " " + name] = (l, y + top, r, y + bottom)

    def rows(self, pixels, name):
        """Screen points in the middle of each row of the list, top to bottom."""
        left, top, right, bottom = self.areas[name]
        # Scan rows touch through their preview icons: only their texts
        # count.
        skip = 40 if name.endswith("scans") else 2
        part = pixels[top + 1:bottom, left + skip:right - 2]
        ink = (part < 200).any(axis=2).any(axis=1)
        # On the name, where every row has its text.
        return [(left + skip + 25, top + 1 + (a + b) // 2) for a, b in runs(ink, 4)]

    def inside(self, name):
        left, top, right, bottom = self.areas[name]
        return (left + right) // 2, bottom - 20


def find_lists(pixels, window):
    """The lists on the screenshot's pixels, selected rows counted as list
    ground."""
    pixels = pixels.copy()
    pixels[(pixels[..., 2] > 200) & (pixels[..., 0] < 120)] = 255
    return Lists(pixels, window)


def project_tab(pixels, window):
    """The project page's tab, found by its blue square icon in the window's
    top part; the point lies on its label. None when it is not shown."""
    x, y, width, _ = window
    top = pixels[y:y + 150, x:x + width]
    icon = numpy.argwhere((top == (48, 96, 192)).all(axis=2))
    if not len(icon):
        return None
    row, column = icon.mean(axis=0)
    return (x + int(column) + 40, y + int(row))


def click(point, *keys, button="1", repeat="1"):
    for held in keys:
        run("xdotool", "keydown", held)
    run("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]))
    run("xdotool", "click", "--repeat", repeat, "--delay", "80", button)
    for held in keys:
        run("xdotool", "keyup", held)
    # Paces input: a next click at the same place within the toolkit's
    # double-click time (400 ms) would make a double-click with this one.
    time.sleep(0.5)


def drag(start, end, *keys):
    """Presses on start, moves in steps to end and lets go there, holding the
    keys over the target."""
    run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]))
    run("xdotool", "mousedown", "1")
    # Paces input, as the drag's steps below: a press held a moment, then a
    # few short moves, start the list's drag.
    time.sleep(0.2)
    for step in range(1, 6):
        run("xdotool", "mousemove", str(start[0] + 2 * step), str(start[1] + step))
        time.sleep(0.1)
    for step in range(1, 21):
        x = start[0] + (end[0] - start[0]) * step // 20
        y = start[1] + (end[1] - start[1]) * step // 20
        run("xdotool", "mousemove", str(x), str(y))
        # Paces input: the drag's steps.
        time.sleep(0.05)
        if step == 15:
            for held in keys:
                run("xdotool", "keydown", held)
    # Paces input: the drag rests over the target and moves once more, as a
    # hand does, before it lets go.
    time.sleep(0.5)
    run("xdotool", "mousemove", str(end[0] + 3), str(end[1]))
    time.sleep(0.5)
    run("xdotool", "mouseup", "1")
    for held in keys:
        run("xdotool", "keyup", held)


def scan_names(folder):
    """The stored name of each scan file of the folder."""
    names = {}
    for name in scan_files(folder):
        with h5py.File(os.path.join(folder, name), "r") as f:
            names[name] = json.loads(f["UserSettings/Information"][()].decode())["ScanName"]
    return names


def scan_files(folder):
    return sorted(name for name in os.listdir(folder) if not name.endswith(".jpr"))


class TransferProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.probe, self.stick = fake_stick(self.folder)
        self.archive = os.path.join(self.folder, "archive")
        make_project(self.archive, "Bridge", ["A.zscan"])

    def mount(self, mounted):
        mount_stick(self.probe, self.stick, mounted)

    def start(self, settings):
        write_settings(self.folder, settings)
        super().start(env_extra={"KD_PROBE_ROOT": self.probe})
        self.settings = self.program.settings_file

    def main_window(self):
        window = self.program.main_window()
        self.assertIsNotNone(window, "no main window")
        return window

    def wait_for_screen(self, name, condition, seconds=120):
        return wait_for(lambda: (lambda shot: shot if condition(shot) else None)(self.screenshot(name)), seconds,
                        0.2) or None

    def at_rest(self):
        """Waits for the program to come to rest: it has handled what it was
        given and drawn what follows."""
        self.assert_at_rest()

    def shown_lists(self, window, device):
        """The four lists once the program is at rest and shows them, with
        the device side when device is set (without one both halves find the
        archive's lists). Found again after a rest, as the sides may be sized
        again after a device appears."""
        def found():
            if not self.program.at_rest(30):
                return None
            lists = find_lists(screen(self.screenshot("lists")), geometry(window))
            if len(lists.areas) != 4:
                return None
            return lists if (lists.areas["device scans"] != lists.areas["archive scans"]) == device else None

        lists = wait_for(found, 120, 0.5)
        self.assertTrue(lists, "the lists did not show" + (" the device side" if device else ""))
        return lists

    def start_with_stick(self, projects, settings=""):
        """Starts the program on the archive, then prepares the stick with the
        projects (name: scan files) so that its side shows."""
        self.start(f"ArchivePath={self.archive}\n" + settings)
        window = self.main_window()
        self.shown_lists(window, device=False)
        # The watcher takes the stick when "Projects" appears: it appears
        # whole.
        staging = os.path.join(self.folder, "staging")
        for name, scans in projects.items():
            make_project(staging, name, scans)
        os.rename(os.path.join(staging, "Projects"), os.path.join(self.stick, "Projects"))
        return window, self.shown_lists(window, device=True)

    def rows(self, lists, name, count):
        found = wait_for(lambda: (lambda r: r if len(r) == count else None)(
            lists.rows(screen(self.screenshot("rows")), name)), 60)
        self.assertIsNotNone(found, f"{name} never showed {count} rows")
        return found

    def test_dragged_scans_are_copied_and_with_shift_moved(self):
        bridge = os.path.join(self.archive, "Projects", "PRJ_Bridge")
        wall = os.path.join(self.stick, "Projects", "PRJ_Wall")
        pier = os.path.join(self.stick, "Projects", "PRJ_Pier")
        window, lists = self.start_with_stick({"Wall": ["D.zscan", "E.zscan"], "Pier": ["F.zscan"]})
        click(self.rows(lists, "archive projects", 1)[0])
        click(self.rows(lists, "device projects", 2)[1])
        scans = self.rows(lists, "device scans", 2)
        click(scans[0])
        click(scans[1], "shift")
        drag(scans[0], lists.inside("archive scans"))
        self.assertTrue(wait_for(lambda: scan_files(bridge) == ["A.zscan", "D.zscan", "E.zscan"], 60),
                        scan_files(bridge))
        self.at_rest()
        self.screenshot("dragged")
        self.assertEqual(scan_files(wall), ["D.zscan", "E.zscan"], "a plain drag copies")

        click(self.rows(lists, "device projects", 2)[0])
        scan = self.rows(lists, "device scans", 1)[0]
        click(scan)
        drag(scan, lists.inside("archive scans"), "shift")
        self.assertTrue(wait_for(lambda: "F.zscan" in scan_files(bridge), 60), scan_files(bridge))
        self.at_rest()
        self.screenshot("moved")
        self.assertEqual(scan_files(pier), [], "with Shift the scan moves")
        self.close(self.program, window)

    def test_double_click_opens_an_archive_scan_or_names_the_type_without_program(self):
        bridge = os.path.join(self.archive, "Projects", "PRJ_Bridge")
        vkf = os.path.join(bridge, "R.vkf")
        # Never read: only its type counts.
        with open(vkf, "wb") as f:
            f.write(b"VKF\x00")
        self.start(f"ArchivePath={self.archive}\n")
        window = self.main_window()
        lists = self.shown_lists(window, device=False)
        click(self.rows(lists, "archive projects", 1)[0])
        zscan, rebar = self.rows(lists, "archive scans", 2)
        click(rebar, repeat="2")
        box = wait_for(self.program.dialogs, 60)
        self.assertTrue(box, "no error box")
        self.screenshot("no_program")
        self.assertEqual(window_name(box[0]), "Error")
        run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertTrue(wait_for(lambda: not self.program.dialogs(), 60))

        click(zscan)
        click(zscan, repeat="2")
        titled = wait_for(lambda: "Fixture" in window_name(window), 60)
        self.screenshot("opened")
        self.assertTrue(titled, window_name(window))
        self.close(self.program, window)

    def clipboard_uris(self):
        # A request made while the clipboard changes hands can go unanswered
        # for good; the reader asks again.
        try:
            out = run("xclip", "-o", "-selection", "clipboard", "-t", "text/uri-list", timeout=10)
        except subprocess.TimeoutExpired:
            return None
        # The toolkit ends its list with a NUL, which file managers skip.
        return out.stdout.replace("\0", "").split() if out.returncode == 0 else []

    def wait_clipboard_uris(self, expected):
        """The clipboard's file list once it is the expected one, else its last."""
        def matching():
            uris = self.clipboard_uris()
            # In a tuple, so that an empty list counts as found.
            return (uris,) if uris is not None and sorted(uris) == sorted(expected) else None

        found = wait_for(matching, 30)
        return found[0] if found else self.clipboard_uris()

    def test_cut_and_paste_moves_and_a_file_list_from_elsewhere_pastes(self):
        bridge = os.path.join(self.archive, "Projects", "PRJ_Bridge")
        wall = os.path.join(self.stick, "Projects", "PRJ_Wall")
        window, lists = self.start_with_stick({"Wall": ["D.zscan", "E.zscan"]})
        click(self.rows(lists, "archive projects", 1)[0])
        click(self.rows(lists, "device projects", 1)[0])
        scans = self.rows(lists, "device scans", 2)
        click(scans[0])
        click(scans[1], "shift")
        run("xdotool", "key", "--clearmodifiers", "ctrl+x")
        cut = ["file://" + os.path.join(wall, name).replace(" ", "%20") for name in ("D.zscan", "E.zscan")]
        self.assertEqual(sorted(self.wait_clipboard_uris(cut) or []), cut)
        # Pasted into the archive project: copied there, gone from the stick,
        # and nothing left to paste twice.
        click(lists.inside("archive scans"))
        run("xdotool", "key", "--clearmodifiers", "ctrl+v")
        self.assertTrue(wait_for(lambda: scan_files(bridge) == ["A.zscan", "D.zscan", "E.zscan"], 60),
                        scan_files(bridge))
        self.assertTrue(wait_for(lambda: scan_files(wall) == [], 60), scan_files(wall))
        self.assertEqual(self.wait_clipboard_uris([]), [])

        # A file list a file manager placed: a scan of a project elsewhere.
        elsewhere = os.path.join(self.folder, "elsewhere")
        make_project(elsewhere, "Other", ["G.zscan"])
        uri = "file://" + os.path.join(elsewhere, "Projects", "PRJ_Other", "G.zscan") + "\r\n"
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "text/uri-list"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            owner.stdin.write(uri.encode())
            owner.stdin.close()
            self.assertEqual(self.wait_clipboard_uris([uri.strip()]), [uri.strip()])
            click(lists.inside("archive scans"))
            run("xdotool", "key", "--clearmodifiers", "ctrl+v")
            self.assertTrue(wait_for(lambda: "G.zscan" in scan_files(bridge), 60), scan_files(bridge))
        finally:
            owner.kill()
            owner.wait()
        self.assertTrue(os.path.exists(os.path.join(elsewhere, "Projects", "PRJ_Other", "G.zscan")))
        self.screenshot("pasted")
        self.close(self.program, window)

    def selected_rows(self, lists, name, count):
        """Which of the list's rows are drawn selected: not white right of
        their names."""
        pixels = screen(self.screenshot("selection"))
        left = lists.areas[name][0]
        return [tuple(pixels[y, left + 150]) != (255, 255, 255) for _, y in self.rows(lists, name, count)]

    def test_the_project_page_as_a_user_works_it(self):
        """Three projects of five scans: one selection after a restart and
        after a visit to the analysis page, deleting the middle scan, renaming with F2, a project added by
        another program and a typed archive folder."""
        projects = os.path.join(self.archive, "Projects")
        shutil.rmtree(projects)
        names = ["North", "Middle", "South"]
        for name in names:
            make_project(self.archive, name, ["S%d.zscan" % n for n in range(1, 6)])
        # Restarted with North selected, as the settings bring it back.
        self.start(f"ArchivePath={self.archive}\nSelectedArchiveProject=North\n")
        window = self.main_window()
        lists = self.shown_lists(window, device=False)
        rows = self.rows(lists, "archive projects", 3)
        # Sorted by name: Middle, North, South.
        self.assertEqual(self.selected_rows(lists, "archive projects", 3), [False, True, False])
        # Over to the analysis page with one of North's scans and back by
        # the page's tab; a click on Middle then selects Middle alone.
        opened = self.rows(lists, "archive scans", 5)[0]
        click(opened)
        click(opened, repeat="2")
        self.assertTrue(wait_for(lambda: "Fixture" in window_name(window), 60), window_name(window))
        self.screenshot("analysis")
        click(self.project_tab(window))
        self.assertTrue(wait_for(lambda: self.selected_rows(lists, "archive projects", 3) == [False, True, False],
                                 60), "the project page did not come back with North selected")
        click(rows[0])
        self.at_rest()
        self.assertEqual(self.selected_rows(lists, "archive projects", 3), [True, False, False])
        scans = self.rows(lists, "archive scans", 5)

        middle = os.path.join(projects, "PRJ_Middle")
        click(scans[2])
        run("xdotool", "key", "--clearmodifiers", "Delete")
        box = wait_for(self.program.dialogs, 60)
        self.assertTrue(box, "no question before deleting")
        self.screenshot("delete_question")
        # Yes by its mnemonic: Enter answers No.
        key(box[0], "alt+y")
        self.assertTrue(wait_for(lambda: len(scan_files(middle)) == 4, 60), scan_files(middle))
        self.program.at_rest()
        self.assertIsNone(self.program.process.poll(), "the program ended")
        self.rows(lists, "archive scans", 4)
        self.screenshot("deleted")

        # The new name goes into the file (a device-named file would also
        # be renamed after it), as h5py reads it.
        before = scan_names(middle)
        scans = self.rows(lists, "archive scans", 4)
        click(scans[0])
        run("xdotool", "key", "--clearmodifiers", "F2")
        # The name's field is open once the program has handled the key.
        self.at_rest()
        run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        run("xdotool", "type", "--delay", "20", "West")
        run("xdotool", "key", "Return")
        def renamed():
            # While the program writes, the file or its temporary copy
            # beside it is not yet what it will be.
            if any(name.endswith(".tmp") for name in scan_files(middle)):
                return None
            try:
                now = scan_names(middle)
            except OSError:  # locked while being written
                return None
            return now if "West" in now.values() else None

        after = wait_for(renamed, 60)
        self.screenshot("renamed")
        self.assertTrue(after, scan_names(middle))
        self.assertEqual(sorted(after), sorted(before))
        self.assertEqual(sum(name != before[file] for file, name in after.items()), 1)

        # Another program adds a project as a file manager copies one: the
        # folder first, its files a moment later. The list follows by
        # itself; the project comes first by name and shows at the top.
        left, top, right, bottom = lists.areas["archive projects"]

        def project_rows(name):
            return screen(self.screenshot(name))[top:bottom, left:right]

        shown = project_rows("before_adding")
        staging = os.path.join(self.folder, "staging")
        make_project(staging, "Added", ["S1.zscan"])
        os.mkdir(os.path.join(projects, "PRJ_Added"))
        # The program has seen the folder alone once it rests again.
        self.at_rest()
        for name in ("ProjectInfo.jpr", "S1.zscan"):
            shutil.copy(os.path.join(staging, "Projects", "PRJ_Added", name), os.path.join(projects, "PRJ_Added"))
        self.assertTrue(wait_for(lambda: (project_rows("added") != shown).any(axis=2).sum() > 200, 60),
                        "the added project did not appear")

        other = os.path.join(self.folder, "other archive")
        make_project(other, "Elsewhere")
        # The archive folder field lies above the archive's project list.
        field = wait_for(lambda: self.field_point(lists), 60)
        self.assertTrue(field, "no archive folder field")
        click(field)
        run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        run("xdotool", "type", "--delay", "10", other)
        run("xdotool", "key", "Return")
        self.assertTrue(wait_for(lambda: len(lists.rows(screen(self.screenshot("typed")), "archive projects")) == 1,
                                 60), "the typed archive folder was not loaded")
        self.close(self.program, window)
        self.assertEqual(read_settings(self.settings).get("root", "ArchivePath"), other)

    def project_tab(self, window):
        tab = project_tab(screen(self.screenshot("tabs")), geometry(window))
        self.assertTrue(tab, "no project page tab")
        return tab

    def field_point(self, lists):
        """The archive folder field: the first white above the panel's
        ground that lies over the archive's project list and its header."""
        pixels = screen(self.screenshot("field"))
        left, top, right, _ = lists.areas["archive projects"]
        ground = tuple(pixels[top, left - 3])
        x = left + (right - left) * 3 // 4
        column = [tuple(pixels[y, x]) for y in range(top, max(top - 150, 0), -1)]
        gap = column.index(ground)
        field = gap + column[gap:].index((255, 255, 255))
        return (x, top - field - 10)

    def type_archive(self, lists, folder, projects):
        """Types folder into the archive folder field and takes it with
        Return; the rows of the archive's projects once that many show. Other
        program cases call it with themselves."""
        field = wait_for(lambda: TransferProgramTest.field_point(self, lists), 5)
        self.assertTrue(field, "no archive folder field")
        click(field)
        run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        run("xdotool", "type", "--delay", "10", folder)
        run("xdotool", "key", "Return")
        rows = wait_for(lambda: (lambda r: r if len(r) == projects else None)(
            lists.rows(screen(self.screenshot("typed")), "archive projects")), 10)
        self.assertTrue(rows, "the typed archive folder was not loaded")
        return rows

    def test_a_large_project_copy_shows_its_busy_message_with_its_text(self):
        scans = 48
        self.start(f"ArchivePath={self.archive}\n")
        window = self.main_window()
        self.shown_lists(window, device=False)
        # Scans at the readers' caps, appearing on the stick whole; enough of
        # them that the copy outlasts a few screenshots on a fast machine too.
        staging = os.path.join(self.folder, "staging")
        make_project(staging, "Large", ["S1.zscan"], samples=512, ascans=280)
        large = os.path.join(staging, "Projects", "PRJ_Large")
        for n in range(2, scans + 1):
            shutil.copy(os.path.join(large, "S1.zscan"), os.path.join(large, "S%d.zscan" % n))
        os.rename(os.path.join(staging, "Projects"), os.path.join(self.stick, "Projects"))
        lists = self.shown_lists(window, device=True)
        click(self.rows(lists, "device projects", 1)[0])
        run("xdotool", "key", "--clearmodifiers", "ctrl+c")
        click(lists.inside("archive projects"))
        run("xdotool", "key", "--clearmodifiers", "ctrl+v")
        # The message is a small window of the program without a title;
        # its text is dark ink on its ground.
        def message_with_text():
            for window, name in self.program.windows():
                # The message may close between being listed and measured.
                place = geometry(window)
                if name or not place:
                    continue
                x, y, width, height = place
                if not (300 <= width <= 800 and 60 <= height <= 300):
                    continue
                inside = screen(self.screenshot("busy_message"))[y + 4:y + height - 4, x + 4:x + width - 4]
                return (inside < 100).all(axis=2).sum() > 50
            return False

        self.assertTrue(wait_for(message_with_text, 60, step=0.05), "no busy message with its text")
        copied = os.path.join(self.archive, "Projects", "PRJ_Large")
        self.assertTrue(wait_for(lambda: os.path.isdir(copied) and len(scan_files(copied)) == scans, 120))
        self.close(self.program, window)

    def test_a_stick_appears_when_prepared_and_goes_when_unmounted(self):
        self.start(f"ArchivePath={self.archive}\n")
        window = self.main_window()
        self.shown_lists(window, device=False)
        self.assertEqual(self.program.dialogs(), [])
        before = self.screenshot("archive_only")

        make_project(self.stick, "Wall")
        # The watcher looks once a second; a loaded machine may take longer
        # to show it, so the wait is generous and only the outcome counts.
        shown = self.wait_for_screen("device_shown", lambda shot: differing_pixels(before, shot) > 20000)
        self.assertIsNotNone(shown, "the device side did not appear")
        self.at_rest()
        shown = self.screenshot("device_shown")

        self.mount(False)
        hidden = self.wait_for_screen(
            "device_hidden", lambda shot: differing_pixels(before, shot) < differing_pixels(before, shown) / 4)
        self.assertIsNotNone(hidden, "the device side did not go")
        self.close(self.program, window)
        settings = read_settings(self.settings)
        self.assertEqual(settings.get("root", "ArchivePath"), self.archive)
        self.assertEqual(settings.get("ArchiveList", "Recent1"), self.archive)
        # Missing at the start and not changed: still missing, which reads as
        # the same values.
        self.assertEqual(settings.get("root", "MakeBackupOnScanOverwrite", fallback="0"), "0")
        self.assertEqual(settings.get("ListArchiveProjects/columns", "Normal-0", fallback="200"), "200")

    def test_a_vanished_archive_folder_gives_its_message_once(self):
        gone = os.path.join(self.folder, "gone", "archive")
        self.start(f"ArchivePath={gone}\nMakeBackupOnScanOverwrite=1\nEmbedRawScanFile=1\n")
        box = wait_for(self.program.dialogs, 90)
        self.assertTrue(box, "no message box")
        self.screenshot("vanished_archive")
        key(box[0], "Return")
        window = self.main_window()
        self.at_rest()
        self.assertEqual(self.program.dialogs(), [], "a second message")
        self.close(self.program, window)
        # Without a default the folder is made again and kept.
        self.assertTrue(os.path.isdir(os.path.join(gone, "Projects")))
        settings = read_settings(self.settings)
        self.assertEqual(settings.get("root", "ArchivePath"), gone)
        self.assertEqual(settings.get("root", "MakeBackupOnScanOverwrite"), "1")
        self.assertEqual(settings.get("root", "EmbedRawScanFile"), "1")


if __name__ == "__main__":
    main()
