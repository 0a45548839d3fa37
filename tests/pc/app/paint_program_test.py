#!/usr/bin/python3
"""The real program keeps its screen painted through the waits of large scans:
File > Open of an 8x8 scan at the readers' cap over another open scan, an
image export of four views, a change of the unit system and a start with
-in; and beside stress-ng, which keeps every processor the test may use
busy, the opening of the Save Images dialog and a start with -in. A series
of screenshots is taken all along; no frame may show what a closed dialog
left behind, an unpainted block, a window shown before it was placed, the
main window through a dialog's frame or the analysis page without the
message of the scan it waits for, and a wait longer than half a second shows
its busy message with its text.

An area of a window that was exposed and not painted again shows what the X
server fills it with, the window's native background: the render view's is
the scene's background and the main window's its own colour, never the
flat olive #808000 of an unset one; a frame may hold no more than a few
pixels of olive.

usage: paint_program_test.py PROGRAM TOOLS_DIR
"""
import contextlib
import os
import ctypes
import ctypes.util
import shutil
import subprocess
import sys
import threading
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, choose_file, client_box, key, read_settings, render_view, rgb, run,  # noqa: E402
                            geometry, wait_for, window_name, window_type, windows, write_settings)
from program_case import ProgramCase, main  # noqa: E402

OLIVE = (128, 128, 0)
# More olive pixels than this in a frame are an unpainted block.
OLIVE_LIMIT = 400
# A wait longer than this shows its message.
MESSAGE_DELAY = 0.5
# Room for a loaded machine between the start of a wait and the first
# screenshot that can show its message.
MESSAGE_ROOM = 1.5
# The chosen side-bar button's colour: below the header only the analysis
# page shows it.
SIDE_BAR_RED = (255, 0, 0)
# The window manager's title bar above a window's own area (pixels).
TITLE_BAR = 18


def crop(picture, box):
    x, y, w, h = box
    return picture[max(y, 0):y + h, max(x, 0):x + w]


def olive_pixels(picture):
    return int(np.all(picture == OLIVE, axis=2).sum())


def same_share(picture, before, box, covered=()):
    """The share of the box's pixels that are as they were in before; the
    boxes covered (busy messages) count as changed."""
    same = np.all(crop(picture, box) == crop(before, box), axis=2)
    x, y = box[:2]
    for cx, cy, cw, ch in covered:
        same[max(cy - y, 0):max(cy - y + ch, 0), max(cx - x, 0):max(cx - x + cw, 0)] = False
    return float(same.mean()) if same.size else 1.0


def message_in(picture, box):
    """Whether the box holds a painted message and not just what a window
    below shows there: a plain light edge all round and text inside."""
    part = crop(picture, box).astype(int)
    if part.shape[0] < 30 or part.shape[1] < 30:
        return False
    edge = np.concatenate([part[3:10].reshape(-1, 3), part[-10:-3].reshape(-1, 3),
                           part[:, 3:10].reshape(-1, 3), part[:, -10:-3].reshape(-1, 3)])
    colours, counts = np.unique(edge, axis=0, return_counts=True)
    background = colours[counts.argmax()]
    # The text is grey while another window has the focus.
    text = int((np.abs(part.reshape(-1, 3) - background).sum(axis=1) > 150).sum())
    return counts.max() > 0.98 * len(edge) and background.sum() > 600 and text > 20


def white_share(picture, box):
    return float(np.all(crop(picture, box) == 255, axis=2).mean())


def shows_scene(picture, box):
    """Whether the box shows a share of the scene's blue: on a painted Save
    Images dialog only its preview does."""
    part = crop(picture, box).reshape(-1, 3).astype(int)
    return int(((part[:, 2] > 100) & (part[:, 0] < 60)).sum()) > 0.05 * len(part)


@contextlib.contextmanager
def busy_machine(seconds=300):
    """stress-ng on every processor the test may use for the block: the
    window manager and the program wait for a processor as at a load of 50
    and more."""
    count = len(os.sched_getaffinity(0))
    stress = subprocess.Popen(["stress-ng", "--cpu", str(count), "--timeout", str(seconds)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        yield
    finally:
        stress.terminate()
        stress.wait()


def clear_to_background(window):
    """Has the X server fill the window and every window inside it with its
    native background, without telling the program: what the screen shows
    of an uncovered area before the program paints it."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + [
        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    x11.XClearArea.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [
        ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # Input-only windows refuse to be cleared; their errors are no fault.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
    x11.XSetErrorHandler(handler)
    display = x11.XOpenDisplay(None)

    def clear(w):
        x11.XClearArea(display, w, 0, 0, 0, 0, 0)
        root, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        children = ctypes.POINTER(ctypes.c_ulong)()
        if x11.XQueryTree(display, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
            found = [children[i] for i in range(count.value)]
            if children:
                x11.XFree(children)
            for child in found:
                clear(child)

    clear(int(window))
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def shows_text(picture, box):
    """Whether the box holds a painted message: a plain background with dark
    text on it."""
    part = crop(picture, box).reshape(-1, 3).astype(int)
    if len(part) == 0:
        return False
    colours, counts = np.unique(part, axis=0, return_counts=True)
    background = colours[counts.argmax()]
    dark = (part.sum(axis=1) < 300).sum()
    return counts.max() > 0.6 * len(part) and background.sum() > 600 and dark > 20


class Frame:
    def __init__(self, when, path, shown):
        self.when = when
        self.path = path
        # (window, name, type, box) of the program's shown windows, taken
        # right after the screenshot.
        self.shown = shown
        self._picture = None

    @property
    def picture(self):
        if self._picture is None:
            self._picture = rgb(self.path)
        return self._picture

    def boxes(self, kind):
        return [box for _, _, t, box in self.shown if t == kind and box]


class Recorder:
    """Screenshots of the whole screen, one every 100 to 200 ms, with the
    program's windows at each."""

    def __init__(self, program, folder, name):
        self.program, self.folder, self.name = program, folder, name
        self.frames = []
        self.stopping = False
        self.thread = threading.Thread(target=self.record)
        self.thread.start()

    def record(self):
        while not self.stopping:
            started = time.monotonic()
            path = os.path.join(self.folder, f"{self.name}{len(self.frames):03d}.png")
            run("import", "-window", "root", path)
            shown = [(w, n, window_type(w), geometry(w)) for w, n in self.program.windows()]
            self.frames.append(Frame(started, path, shown))
            keep = os.environ.get("KD_SCREENSHOT_DIR")
            if keep:
                shutil.copy(path, keep)
            # Paces the recording, not the program: ten frames a second.
            time.sleep(max(0.0, 0.1 - (time.monotonic() - started)))

    def stop(self):
        self.stopping = True
        self.thread.join()
        return self.frames


class PaintProgramTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.recorder = None

    def tearDown(self):
        if self.recorder:
            self.recorder.stop()
        super().tearDown()

    def cap_scan(self, name="cap8x8.zscan"):
        return self.make_scan(name, "--kind", "8x8", "--samples", "512", "--ascans", "280", "--sample-distance",
                              "4.75")

    def start(self, args, settings=""):
        write_settings(self.folder, settings)
        super().start(args)

    def main_window(self):
        window = self.program.main_window()
        self.assertIsNotNone(window, "no main window")
        return window

    def wait_idle(self, window):
        """Until the title names a scan and no message has been up for a
        second and a half."""
        calm = []

        def settled():
            if window_name(window).endswith(" - " + TITLE) and not self.busy():
                calm.append(time.monotonic())
                return calm[-1] - calm[0] >= 1.5
            calm.clear()
            return False

        self.assertTrue(wait_for(settled, 120, 0.2), "the program did not settle with a scan")

    def busy(self):
        return [w for w, _ in self.program.windows() if window_type(w) == "UTILITY"]

    def record(self, name):
        self.recorder = Recorder(self.program, self.folder, name)

    def stop(self):
        frames = self.recorder.stop()
        self.recorder = None
        self.assertTrue(frames, "no screenshots")
        return frames

    def check_no_olive(self, frames):
        for frame in frames:
            self.assertLessEqual(olive_pixels(frame.picture), OLIVE_LIMIT,
                                 f"{frame.path}: an unpainted block")

    def check_message(self, frames, started, ended):
        """A wait from started to about ended shows its message with text in
        every frame from MESSAGE_ROOM after its start until the last frame
        in which the program lists it. Skipped, with its reason, when the
        wait was too short for a message or a loaded machine took no frame
        late enough into it to ask for one."""
        listed = [frame for frame in frames if frame.boxes("UTILITY")]
        if listed:
            ended = max(ended, listed[-1].when)
        # Only frames taken well into a long wait can be asked for its
        # message; on a loaded machine there may be none.
        late = [frame for frame in frames if started + MESSAGE_ROOM < frame.when < ended]
        if ended - started <= MESSAGE_DELAY:
            self.skipTest(f"a wait of {ended - started:.1f} s needs no message")
        if not late:
            self.skipTest(f"no frame was taken {MESSAGE_ROOM} s or more into the wait of {ended - started:.1f} s")
        self.assertTrue(listed, f"a wait of {ended - started:.1f} s showed no message")
        boxes = [box for frame in listed for box in frame.boxes("UTILITY")]
        for frame in frames:
            if started + MESSAGE_ROOM < frame.when <= listed[-1].when:
                self.assertTrue(any(shows_text(frame.picture, box) for box in boxes),
                                f"{frame.path}: the wait shows no message with text")

    def check_dialog_gone(self, frames, title, box, before):
        """Once the dialog is no longer listed, the screen where it was is not
        what it showed."""
        for frame in frames:
            if any(name == title for _, name, _, _ in frame.shown):
                continue
            changed = np.any(crop(frame.picture, box) != crop(before, box), axis=2).mean()
            self.assertGreater(changed, 0.5, f"{frame.path}: the closed dialog is still on the screen")

    def dialog(self, title):
        found = wait_for(lambda: windows(f"^{title}$"), 30)
        self.assertTrue(found, f"no {title} dialog")
        self.assert_at_rest()
        box = geometry(found[0])
        return found[0], box, rgb(os.path.join(self.folder, self.screenshot_now(title)))

    def menu_dialog_over_cap_scan(self, menu, item, title):
        """Starts with the cap scan and opens a dialog from a menu; the main
        window and what dialog() gives."""
        self.start(["-in", self.cap_scan()])
        window = self.main_window()
        self.wait_idle(window)
        self.assertTrue(self.program.choose_menu(window, menu, item), "no menu")
        return window, self.dialog(title)

    def screenshot_now(self, name):
        path = os.path.join(self.folder, name.replace(" ", "_") + ".png")
        run("import", "-window", "root", path)
        return path

    def test_opens_over_another_scan_paint_the_message_from_the_dialogs_close(self):
        small = self.make_scan("small.zscan", "--kind", "8x8", "--samples", "256", "--ascans", "100")
        # Two scans at the cap, opened in turn, each over the other.
        caps = [self.cap_scan(), self.cap_scan("cap8x8_second.zscan")]
        self.start(["-in", small])
        window = self.main_window()
        self.wait_idle(window)
        for turn in range(5):
            with self.subTest(open=turn):
                key(window, "ctrl+o")
                _, box, before = self.dialog("Select scan file")
                self.record(f"open{turn}_")
                self.assertTrue(choose_file("^Select scan file$", caps[turn % 2]))
                started = time.monotonic()
                self.assertTrue(wait_for(lambda: not windows("^Select scan file$"), 30), "the dialog stayed")
                closed = time.monotonic()
                self.assertTrue(wait_for(self.busy, 30, 0.1), "no message while the scan opens")
                self.wait_idle(window)
                ended = time.monotonic() - 1.5
                frames = self.stop()
                self.check_dialog_gone([f for f in frames if f.when > closed], "Select scan file", box, before)
                self.check_no_olive(frames)
                self.check_message(frames, started, ended)
        self.assertEqual(self.program.close(window), 0)

    def test_an_uncovered_area_shows_what_the_window_shows_before_any_paint(self):
        self.start(["-in", self.cap_scan()])
        window = self.main_window()
        self.wait_idle(window)
        view = render_view(window)
        self.assertIsNotNone(view, "no render view")
        clear_to_background(window)
        picture = rgb(self.screenshot_now("cleared"))
        self.assertLessEqual(olive_pixels(picture), OLIVE_LIMIT, "an uncovered area shows olive")
        # A generated scan stores no background colour: its scene's is black.
        scene = crop(picture, view).reshape(-1, 3)
        self.assertTrue(np.all(scene == (0, 0, 0)), "the view is not filled with the scene's background")
        # The rest of the window gets the window's colour, which its menu
        # bar shows, not what the screen showed there before.
        x, y, w, h = client_box(window)
        outside = crop(picture, (x, y, w, h)).copy()
        vx, vy, vw, vh = view
        outside[vy - y:vy - y + vh, vx - x:vx - x + vw] = (1, 2, 3)
        colours, counts = np.unique(outside.reshape(-1, 3), axis=0, return_counts=True)
        filled = counts[[tuple(c) != (1, 2, 3) for c in colours]].max()
        self.assertGreater(filled, 0.99 * (w * h - vw * vh), "the window is not filled with one colour")
        self.assertGreater(int(colours[counts.argmax()].sum()), 600, "the window is not filled with its colour")
        self.assertEqual(self.program.close(window), 0)

    def test_an_export_of_four_views_shows_its_message_over_the_dialog(self):
        window, (dialog, box, _) = self.menu_dialog_over_cap_scan("alt+f", "i", "Save Images")
        self.record("export")
        # Save sits left of Cancel at the dialog's bottom right.
        _, _, w, h = box
        run("xdotool", "mousemove", "--window", dialog, str(w - 150), str(h - 25), "click", "1")
        started = time.monotonic()

        def written():
            return sorted(n for n in os.listdir(self.folder) if n.startswith("cap8x8_") and n.endswith(".png"))

        self.assertTrue(wait_for(lambda: len(written()) == 4 and not windows("^Save Images$") and not self.busy(),
                                 120, 0.2), f"the export did not end: {written()}")
        ended = time.monotonic()
        frames = self.stop()
        self.check_no_olive(frames)
        self.assertEqual(self.program.close(window), 0)
        # Last, as it may skip.
        self.check_message(frames, started, ended)

    def test_a_units_change_leaves_no_trace_of_the_dialog(self):
        window, (_, box, before) = self.menu_dialog_over_cap_scan("alt+v", "s", "LX9 Settings")
        self.record("units")
        # From the page tab past the language to the units choice, Imperial
        # below Metric, OK.
        run("xdotool", "key", "Tab", "Tab", "Down")
        self.assert_at_rest()
        run("xdotool", "key", "alt+o")
        self.assertTrue(wait_for(lambda: not windows("^LX9 Settings$"), 30, 0.05), "the dialog stayed")
        closed = time.monotonic()
        self.assertTrue(wait_for(lambda: not self.busy(), 60, 0.05), "the message stayed")
        ended = time.monotonic()
        # The frames go on until the screen has settled after the wait.
        self.assert_at_rest()
        frames = self.stop()
        self.assertEqual(read_settings(self.program.settings_file).get("root", "Units"), "Imperial")
        self.check_dialog_gone([f for f in frames if f.when > closed], "LX9 Settings", box, before)
        self.check_no_olive(frames)
        self.assertEqual(self.program.close(window), 0)
        # Last, as it may skip.
        self.check_message(frames, closed, ended)

    def test_a_start_with_a_scan_shows_the_window_once_at_its_place(self):
        cap = self.cap_scan()
        self.recorder = Recorder(self, self.folder, "start")
        self.start(["-in", cap], "Maximized=1\n")
        started = time.monotonic()
        window = self.main_window()
        self.wait_idle(window)
        ended = time.monotonic() - 1.5
        final = geometry(window)
        frames = self.stop()
        self.check_no_olive(frames)
        shown = [f for f in frames if any(t == "NORMAL" for _, _, t, _ in f.shown)]
        self.assertTrue(shown, "no frame shows the main window")
        for frame in shown:
            self.assertEqual(frame.boxes("NORMAL"), [final], f"{frame.path}: the window was not yet at its place")
            # Its menu bar and header are drawn; just after the window manager
            # mapped it the program may not have painted yet.
            x, y, w, _ = final
            top = crop(frame.picture, (x, y + 30, w, 40)).reshape(-1, 3)
            # Even before its first paint it shows its own colour, never the
            # black of the screen below it. The windows are listed after the
            # screenshot: the first frame that lists the window may have been
            # taken before it was mapped.
            if frame is not shown[0]:
                self.assertLess((top.astype(int).sum(axis=1) < 60).mean(), 0.5,
                                f"{frame.path}: the window is black")
            if frame.when > shown[0].when + MESSAGE_DELAY:
                self.assertGreater(len(np.unique(top, axis=0)), 8, f"{frame.path}: the window is not drawn")
        # The window is drawn first; the start-up timer then opens the file,
        # which a loaded machine may reach a second or so later.
        self.check_message(shown, shown[0].when + MESSAGE_ROOM, ended)
        first = shown[0].when
        self.assertLess(first - started, 90)
        self.assertEqual(self.program.close(window), 0)

    def test_the_save_images_dialog_paints_its_controls_before_its_preview_beside_stress_ng(self):
        self.start(["-in", self.cap_scan()])
        window = self.main_window()
        self.wait_idle(window)
        before = rgb(self.screenshot_now("before"))
        with busy_machine():
            self.record("images")
            self.assertTrue(self.program.choose_menu(window, "alt+f", "i"), "no menu")
            found = wait_for(lambda: windows("^Save Images$"), 60)
            self.assertTrue(found, "no Save Images dialog")
            box = client_box(found[0])
            self.assert_at_rest()
            frames = self.stop()
        messages = [b for f in frames for b in f.boxes("UTILITY")]
        x, y, w, h = box
        title = (x, y - TITLE_BAR, w, TITLE_BAR - 2)
        painted = []
        for frame in frames:
            # Before the window manager framed it the dialog is not on the
            # screen at all.
            if same_share(frame.picture, before, title) > 0.5:
                continue
            self.assertLess(same_share(frame.picture, before, box, messages), 0.8,
                            f"{frame.path}: the main window shows through the dialog")
            painted.append(frame)
        self.assertTrue(painted, "no frame shows the dialog")
        drawn = [frame for frame in painted if shows_scene(frame.picture, box)]
        self.assertTrue(drawn, "no frame shows the preview")
        key(found[0], "Escape")
        self.assertTrue(wait_for(lambda: not windows("^Save Images$"), 60), "the dialog stayed")
        self.assertEqual(self.program.close(window), 0)
        # Last, as it may skip: a preview that keeps the dialog waiting shows
        # its message.
        self.check_message(frames, painted[0].when, drawn[0].when)

    def test_a_start_beside_stress_ng_shows_the_analysis_page_only_under_its_message(self):
        cap = self.cap_scan()
        with busy_machine():
            self.recorder = Recorder(self, self.folder, "opening")
            self.start(["-in", cap])
            window = self.main_window()
            self.wait_idle(window)
            frames = self.stop()
        x, y, w, h = geometry(window)
        view = render_view(window)
        self.assertIsNotNone(view, "no render view")
        messages = [b for f in frames for b in f.boxes("UTILITY")]
        blank = []
        for frame in frames:
            side_bar = crop(frame.picture, (x, y + 90, 90, h - 190))
            if np.all(side_bar == SIDE_BAR_RED, axis=2).sum() < 500:
                continue
            # The analysis page before the scan is read: disabled, its view
            # white.
            if white_share(frame.picture, view) < 0.5:
                continue
            blank.append(frame)
            self.assertTrue(any(message_in(frame.picture, b) for b in messages),
                            f"{frame.path}: the analysis page shows without its message")
        self.assertEqual(self.program.close(window), 0)
        if not blank:
            self.skipTest("no frame was taken while the scan was read")

    # The recorder of the start-up asks for the program's windows before the
    # program exists.
    def windows(self):
        return self.program.windows() if self.program else []


if __name__ == "__main__":
    main()
