"""What the tests that drive the real KD700PCSW program from outside share:
starting it under folders of its own, finding its windows, pressing keys with
xdotool, taking screenshots with ImageMagick's import and reading them back
with its convert, and reading the settings file with configparser, so that
nothing here depends on our code.
"""
import configparser
import contextlib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

TITLE = "Talvo Pravik KD 700"
# The folders every run gets fresh, below the run's folder.
XDG_FOLDERS = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS")


def home_environment(folder):
    """This process's environment with the home and XDG folders below the
    folder, made where missing."""
    env = dict(os.environ)
    for name in XDG_FOLDERS:
        path = os.path.join(folder, name.lower())
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    return env


def run(*command, text=True, **kw):
    return subprocess.run(command, capture_output=True, text=text, **kw)


def wait_for(predicate, seconds=60.0, step=0.25):
    """The predicate's first true value within the time, else its last."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def windows(name):
    """The shown windows whose name matches the regular expression."""
    return run("xdotool", "search", "--onlyvisible", "--name", name).stdout.split()


def window_name(window):
    return run("xdotool", "getwindowname", window).stdout.strip()


def window_type(window):
    """The window's type as the window manager is told it: NORMAL, DIALOG, or
    UTILITY for the busy messages."""
    text = run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE").stdout
    return text.rsplit("_NET_WM_WINDOW_TYPE_", 1)[-1].strip() if "_NET_WM_WINDOW_TYPE_" in text else ""


def is_main_window(window, name):
    # Message boxes carry the program's caption too: a name alone does not
    # tell them from the main window.
    return name.endswith(TITLE) and window_type(window) == "NORMAL"


def main_window():
    for window in windows(TITLE):
        if is_main_window(window, window_name(window)):
            return window
    return None


def focused(window, seconds=30):
    """Whether the window holds the keyboard focus within seconds: keys go to
    the window that holds it when they come, which the window manager hands
    over a little after it made the window active."""
    return wait_for(lambda: run("xdotool", "getwindowfocus").stdout.strip() == str(window), seconds, 0.05)


def key(window, *keys):
    # Without a window manager nothing activates the window, nor moves the
    # focus.
    if run("xdotool", "windowactivate", "--sync", window).returncode == 0:
        focused(window)
    run("xdotool", "key", "--clearmodifiers", *keys)


def type_text(text):
    run("xdotool", "type", "--delay", "20", text)


# The permittivity field of the processing parameters page, which the analysis
# page opens with, relative to the main window.
CONCRETE_FIELD = (377, 209)


def type_into_concrete(window, text):
    """Clicks into the permittivity field and types text over what it holds,
    without the Return that commits it."""
    run("xdotool", "windowactivate", "--sync", window)
    left, top, _, _ = geometry(window)
    x, y = CONCRETE_FIELD
    run("xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "1")
    run("xdotool", "key", "ctrl+a")
    type_text(text)


def choose_file(title, path, seconds=20):
    """Types the path into the file dialog of that title once it is shown;
    False when no such dialog came up."""
    chooser = wait_for(lambda: windows(title), seconds)
    if not chooser:
        return False
    key(chooser[0], "ctrl+l")
    type_text(path)
    run("xdotool", "key", "Return")
    return True


def click(window, x, y, button=1):
    """A click at a point of the window, relative to its top left."""
    run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", str(button))


def geometry(window):
    """(x, y, width, height) of the window on the screen; None once the window
    is gone, which a window found a moment ago may be (a busy message)."""
    out = run("xdotool", "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if not all(name in values for name in ("X", "Y", "WIDTH", "HEIGHT")):
        return None
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def client_box(window):
    """(x, y, width, height) of the window's own area on the screen, without
    the window manager's frame; None once the window is gone."""
    info = dict(line.strip().split(": ", 1) for line in run("xwininfo", "-id", window).stdout.splitlines()
                if ": " in line)
    keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    return tuple(int(info[k]) for k in keys) if all(k in info for k in keys) else None


def screenshot(folder, name):
    """The whole screen as a PNG in the folder, copied to KD_SCREENSHOT_DIR
    when that is set."""
    path = os.path.join(folder, name if name.endswith(".png") else name + ".png")
    run("import", "-window", "root", path)
    keep = os.environ.get("KD_SCREENSHOT_DIR")
    if keep:
        shutil.copy(path, os.path.join(keep, os.path.basename(path)))
    return path


def rgb(png):
    """The picture as a height x width x 3 array of bytes, read by ImageMagick."""
    import numpy as np
    width, height = map(int, run("identify", "-format", "%w %h", png).stdout.split())
    data = run("convert", png, "-depth", "8", "rgb:-", text=False).stdout
    return np.frombuffer(data, np.uint8).reshape(height, width, 3)


def pixels(png, x, y, w, h):
    """The RGB values of a screen rectangle, read by ImageMagick."""
    out = run("convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-").stdout
    values = []
    for line in out.splitlines()[1:]:
        rgb = line.split("(")[1].split(")")[0].split(",")[:3]
        values.append(tuple(int(float(v)) for v in rgb))
    return values


def read_settings(path):
    """The settings file; keys before the first group are in "root"."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_string("[root]\n" + f.read())
    return parser


def settings_file(folder):
    return os.path.join(folder, "xdg_config_home", "TPX", "settings.conf")


def write_settings(folder, text=""):
    """Settings before a start, with the disclaimer already accepted: only
    the disclaimer's own tests answer it."""
    path = settings_file(folder)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("NoDisclaimer=1\n" + text)


def worked(demand, step):
    """Whether the program worked during a step of the clock, by the time its
    threads ran or waited to run in it: more than a tenth of the step."""
    return demand > 0.1 * step


class Program:
    """One run of the program with the HOME and XDG folders below its folder
    and the folder's "bin" first on PATH (where a test puts its recording
    xdg-open). preexec runs in the child before the program starts (a limit
    of its own, say)."""

    def __init__(self, program, folder, args=(), env_extra=None, cwd=None, disclaimer=False, stderr_file=None,
                 preexec=None):
        self.folder = folder
        env = home_environment(folder)
        if not disclaimer and not os.path.exists(self.settings_file):
            write_settings(folder)
        env["PATH"] = os.path.join(folder, "bin") + os.pathsep + env["PATH"]
        env.update(env_extra or {})
        self.log = open(os.path.join(folder, "program.log"), "w")
        self.errors = None
        try:
            # The standard error goes to a file of its own when one is named.
            if stderr_file:
                self.errors = open(stderr_file, "w")
            self.process = subprocess.Popen([os.path.abspath(program)] + list(args), env=env, cwd=cwd or folder,
                                            stdout=self.log, stderr=self.errors or subprocess.STDOUT,
                                            preexec_fn=preexec)
        except BaseException:
            self.close_files()
            raise

    @property
    def settings_file(self):
        return settings_file(self.folder)

    def output(self):
        """What the program wrote to its standard output and error so far."""
        with open(os.path.join(self.folder, "program.log"), errors="replace") as f:
            return f.read()

    def stop_script(self, seconds=30):
        """Holds Escape until the program logs that the user stopped its
        script; whether it did within seconds. On a starved machine the
        watch that looks at the keyboard can start, or look, later than a
        short press lasts (the short press has a test of its own)."""
        def stops():
            return self.output().count("script stopped by the user")
        before = stops()
        run("xdotool", "keydown", "Escape")
        try:
            return wait_for(lambda: stops() > before, seconds, 0.1)
        finally:
            run("xdotool", "keyup", "Escape")

    def watching_escape(self):
        """Whether the program watches for Esc: from the first time long work
        asks whether to stop until its message has gone, a thread of the
        program looks at the key (kd-escape-watch)."""
        tasks = f"/proc/{self.process.pid}/task"
        for task in os.listdir(tasks):
            try:
                with open(os.path.join(tasks, task, "comm")) as f:
                    if f.read().strip() == "kd-escape-watch":
                        return True
            except FileNotFoundError:
                # The thread ended while the list was read.
                pass
        return False

    def windows(self):
        """The program's shown windows with their names."""
        found = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).stdout.split()
        return [(w, window_name(w)) for w in found]

    def main_window(self, seconds=90):
        """The main window once it is shown, else None."""
        return wait_for(lambda: next((w for w, name in self.windows() if is_main_window(w, name)), None), seconds)

    def scan_window(self, seconds=90):
        """The main window once its title names an open scan, else None."""
        return wait_for(lambda: next((w for w, name in self.windows() if name.endswith(" - " + TITLE)), None),
                        seconds)

    def alone(self, window, seconds=120):
        """Whether the main window becomes the program's only window (no busy
        message, no box) before and after the program came to rest, within
        seconds."""
        def only():
            return [w for w, _ in self.windows()] == [window]

        def twice():
            return only() and self.at_rest(seconds) and only()
        return wait_for(twice, seconds)

    def settled_screenshot(self, name, box, ready=lambda shot: True, seconds=90):
        """A screenshot once no busy message is up, the box looked the same
        in two shots with the program at rest between them and ready(shot)
        holds, so that work and a render under way have ended."""
        path = screenshot(self.folder, name)
        before = os.path.join(self.folder, name + "-before.png")
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            shutil.move(path, before)
            self.at_rest(seconds)
            path = screenshot(self.folder, name)
            if not self.busy_messages() and differing_pixels(before, path, box, "0%") == 0 and ready(path):
                break
        os.remove(before)
        return path

    def drawn_view(self, window, seconds=90):
        """The screen box of the main window's render view once no busy
        message is up and the view shows its grid; None when it did not
        come to that."""
        def drawn():
            view = render_view(window)
            if not view or self.busy_messages():
                return None
            return view if view_drawn(screenshot(self.folder, "view"), view) else None
        return wait_for(drawn, seconds, 0.5)

    def busy_messages(self):
        """The program's shown busy messages (the script's stop message too)."""
        return [w for w, _ in self.windows() if window_type(w) == "UTILITY"]

    def dialogs(self):
        """The program's shown windows besides the main window, the busy
        messages and the menus."""
        return [w for w, name in self.windows()
                if not is_main_window(w, name) and window_type(w) not in ("UTILITY", "POPUP_MENU")]

    def name_saved_file(self, path, seconds=30):
        """Types the path over the name in the program's save dialog once it
        is shown; False when none came up."""
        saver = wait_for(lambda: [w for w in self.dialogs() if window_name(w) == "Save as"], seconds)
        if not saver:
            return False
        key(saver[0], "ctrl+a")
        type_text(path)
        run("xdotool", "key", "Return")
        return True

    def cpu_seconds(self):
        """The processor time the program used so far (all its threads), which
        a busy machine does not stretch as it stretches the clock."""
        with open(f"/proc/{self.process.pid}/stat") as f:
            # The fields after the name, which ends with the last ")".
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def demand_seconds(self):
        """The time the program's threads ran or waited for a processor so
        far: it grows while the program works, however busy the machine."""
        total = 0
        task = f"/proc/{self.process.pid}/task"
        for thread in os.listdir(task) if os.path.isdir(task) else ():
            try:
                with open(os.path.join(task, thread, "schedstat")) as f:
                    ran, waited = f.read().split()[:2]
                total += int(ran) + int(waited)
            except (OSError, ValueError):
                pass  # a thread that ended meanwhile
        return total / 1e9

    def wait_while_working(self, predicate, idle_seconds=30.0, step=0.25):
        """The predicate's first true value, waiting as long as the program
        works towards it; its last value once the program has been at rest
        (less than a tenth of each second spent running or waiting to run)
        for idle_seconds or has ended."""
        idle_since = time.monotonic()
        demand = self.demand_seconds()
        while self.process.poll() is None:
            value = predicate()
            if value:
                return value
            time.sleep(step)
            now, previous, demand = time.monotonic(), demand, self.demand_seconds()
            if worked(demand - previous, step):
                idle_since = now
            elif now - idle_since > idle_seconds:
                break
        return predicate()

    def at_rest(self, seconds=120, step=0.25):
        """Whether the program comes to rest within seconds: no busy message
        up and its threads ran or waited to run less than a tenth of the time
        in two steps in a row, as once it has handled what it was given (a
        start, a key, a click) and drawn what follows, however busy the
        machine."""
        quiet = 0
        demand = self.demand_seconds()
        end = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < end:
            time.sleep(step)
            previous, demand = demand, self.demand_seconds()
            quiet = quiet + 1 if not worked(demand - previous, step) and not self.busy_messages() else 0
            if quiet == 2:
                return True
        return False

    @contextlib.contextmanager
    def paused(self):
        """The program stopped for the block: what its windows show and where
        they lie stays as it was when the block began, however long the
        looks take. A fast piece of work (a short message) is then seen at
        many moments, since the program goes on only between the looks."""
        os.kill(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.process.pid, signal.SIGCONT)

    def menus(self):
        """The program's shown pop-up menus."""
        return [w for w, _ in self.windows() if window_type(w) == "POPUP_MENU"]

    def choose_menu(self, window, opener, item, seconds=30):
        """Opens a menu of the window with its keys (alt+f) and presses the
        item's key once the menu is shown, so that the key cannot reach the
        window before the menu; False when no menu came up."""
        key(window, opener)
        if not wait_for(self.menus, seconds):
            return False
        run("xdotool", "key", item)
        return True

    def close(self, window, seconds=30):
        """Closes the main window with alt+F4; the exit status."""
        key(window, "alt+F4")
        return self.wait_exit(seconds)

    def wait_exit(self, seconds=20):
        """The exit status once the program has ended, waiting as long as it
        works on its way out and up to the seconds at rest."""
        try:
            self.wait_while_working(lambda: self.process.poll() is not None, seconds)
            return self.process.wait(seconds)
        finally:
            self.close_files()

    def close_files(self):
        self.log.close()
        if self.errors:
            self.errors.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.close_files()


def make_recording_xdg_open(folder):
    """An xdg-open in the folder's "bin" that appends its arguments to a
    file; the file's path."""
    record = os.path.join(folder, "opened.txt")
    recorder = os.path.join(folder, "bin", "xdg-open")
    os.makedirs(os.path.dirname(recorder), exist_ok=True)
    with open(recorder, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{record}"\n')
    os.chmod(recorder, 0o755)
    return record


@contextlib.contextmanager
def window_manager():
    """A window manager on the display for the block, which maximises,
    focuses and closes windows as a desktop would."""
    # A window mapped before the manager runs is never managed: no focus, no
    # maximising. The manager names its check window on the root once it has
    # taken over; one watcher that stays connected waits for that, as
    # clients connecting and leaving one after another on an otherwise empty
    # display would make the X server reset under the manager's start.
    spy = subprocess.Popen(["xprop", "-root", "-spy"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.monotonic() + 60
        seen = b""
        while b"_NET_SUPPORTING_WM_CHECK(WINDOW): window id" not in seen:
            if wm.poll() is not None or time.monotonic() > end:
                raise RuntimeError("the window manager did not start")
            if select.select([spy.stdout], [], [], 0.5)[0]:
                chunk = os.read(spy.stdout.fileno(), 65536)
                if not chunk:
                    raise RuntimeError("the display went away")
                seen += chunk
        yield
    finally:
        spy.kill()
        spy.wait()
        wm.terminate()
        wm.wait()


def native_children(window):
    """The window's native child windows as (x, y, width, height) on the
    screen, from xwininfo: the render views' OpenGL canvases are the main
    window's only ones of any size."""
    boxes = []
    for line in run("xwininfo", "-children", "-id", window).stdout.splitlines():
        # "  0x4001a5 (has no name): ()  575x523+421+97  +870+273"
        fields = line.split()
        if not fields or not fields[0].startswith("0x") or len(fields) < 2:
            continue
        size, absolute = fields[-2], fields[-1]
        if "x" not in size or not absolute.startswith("+"):
            continue
        w, h = size.split("+")[0].split("x")
        x, y = absolute[1:].split("+")[:2]
        boxes.append((int(x), int(y), int(w), int(h)))
    return boxes


def render_view(window):
    """The screen box of the main window's render view."""
    return max(native_children(window), key=lambda box: box[2] * box[3], default=None)


def differing_pixels(first, second, box, fuzz="3%"):
    """How many pixels of the box differ between two screenshots, by
    ImageMagick's compare."""
    x, y, w, h = box
    with tempfile.TemporaryDirectory() as folder:
        cuts = [os.path.join(folder, f"{i}.png") for i in range(2)]
        for shot, cut in zip((first, second), cuts):
            run("convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", cut)
        # compare prints the count on its error output.
        result = run("compare", "-fuzz", fuzz, "-metric", "AE", *cuts, "null:")
    return int(float(result.stderr.split()[0]))


def green_share(png, box):
    """The share of the box's pixels whose green is above half: a render
    view's grids and labels, which a red/blue stereo picture shows without
    green."""
    x, y, w, h = box
    out = run("convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-channel", "G", "-separate",
              "-threshold", "50%", "-format", "%[fx:mean]", "info:").stdout
    return float(out)


def view_drawn(png, box):
    """Whether the render view in the box shows its grid."""
    return green_share(png, box) > 0.002


def message_text(box, buttons=1):
    """The text of a message box with that many buttons, copied from its label
    (selectable in GTK's message boxes, reached with Shift+Tab from the last
    button) through the clipboard."""
    key(box, *["shift+Tab"] * buttons, "ctrl+a", "ctrl+c")
    return wait_for(lambda: run("timeout", "5", "xclip", "-o", "-selection", "clipboard").stdout, 10, 0.1)
