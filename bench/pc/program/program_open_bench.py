#!/usr/bin/python3
"""The real KD700PCSW program on an 8x8 image scan at the reader's caps (280
A-scans a B-scan, 512 samples, from tools/make_zscan.py), driven as the
program tests drive it on an X display with a window manager: its processor
time (user + system of all its threads, /proc/PID/stat) and peak resident
size (VmHWM of /proc/PID/status, read while it runs) once the scan given
with -in is drawn, once a permittivity typed into Concrete is drawn, and once
a second scan opened with Ctrl+O is drawn; the program then closes with
status 0, and the first scan holds the permittivity typed.

A step ends when the render view shows its grid, no busy message is up and
the program has come to rest (its threads ran or waited to run less than a
tenth of the time): the chains run in the paint that draws the picture and
the program at rest uses next to no processor time, so the time then is that
of the first drawing. A busy machine stretches the clock, not the processor
time. The share of the software renderer's threads (Mesa's llvmpipe, which
draws without a GPU here) is given apart.

Every round has a home of its own. Its first start opens a copy of the scan
and is given apart: the software renderer compiles its shaders and the
chain measures its transform plans then, and both keep what they found in
the home's cache folder for every later start. The measured steps are those
of a later start.

Baselines of the same round: the program started without a scan and at rest
with its main window shown, and `kd-tool open` of the same scan (reading and
both chains, no window; wait4's rusage; the same home) against `kd-tool
version`. Peaks are
given above the program's own (kd-tool's own) in units of the two float
volumes the model builds: the A-scans of each direction from `kd-tool open`,
its B-scans and samples from `kd-tool info`, 4 bytes a sample. Figures only,
never asserted; a round fails only when a state is not reached.

usage: program_open_bench.py PROGRAM KD_TOOL TOOLS_DIR [--rounds N]
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))), "tests", "pc"))
from program_driver import (Program, choose_file, home_environment, key, run,  # noqa: E402
                            type_into_concrete, window_manager, window_name)

CAP = ["--kind", "8x8", "--ascans", "280", "--samples", "512"]
# The generator's scans hold 5.5.
CHANGED_PERMITTIVITY = 8.0
SECOND_NAME = "Second"
MIB = 1024 * 1024
# A step of the program: what the window shows once it is drawn.
STEPS = ("open", "change", "second scan")
# How long any one state may take to come on a loaded machine.
SECONDS = 300
# A program that did nothing for this long will not reach the state.
IDLE_SECONDS = 60

# The file chooser keeps its settings in memory: the display has no session
# bus for the desktop's settings store.
ENVIRONMENT = {"GSETTINGS_BACKEND": "memory"}

# Processor seconds, peak resident bytes and the renderer's processor seconds
# of a run so far.
Figures = collections.namedtuple("Figures", "cpu peak rendering")


class StepFailed(Exception):
    pass


def make_scan(tools, path, name):
    """A cap scan from the generator with its own name, which the window's
    title shows (given with h5py)."""
    subprocess.check_call(["/usr/bin/python3", os.path.join(tools, "make_zscan.py"), "scan", path] + CAP,
                          stdout=subprocess.DEVNULL)
    with h5py.File(path, "r+") as f:
        information = json.loads(f["UserSettings/Information"][()])
        information["ScanName"] = name
        del f["UserSettings/Information"]
        f["UserSettings/Information"] = numpy.bytes_(json.dumps(information).encode("utf-8"))
    return path


def stored_permittivity(scan):
    with h5py.File(scan, "r") as f:
        return json.loads(f["/UserSettings/Application"][()])["Processing"]["Permittivity"]


def float_volume_bytes(kd_tool, scan):
    """The bytes of the model's two float volumes of the scan."""
    info = json.loads(run(kd_tool, "info", scan).stdout)
    placed = json.loads(run(kd_tool, "open", scan).stdout)
    total = 0
    for direction in ("X", "Y"):
        samples = sum(c["samplesPerAScan"] for sweep in info["sweeps"][direction] for c in sweep["channels"])
        total += placed["aScans" + direction] * samples
    return 4 * total


def finished_run(command, home):
    """The figures of a command run to its end in the home, from wait4."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=home_environment(home))
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise StepFailed(f"{' '.join(command)} ended with status {process.returncode}")
    return Figures(usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, 0.0)


def peak_bytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise StepFailed("no VmHWM")


def rendering_seconds(pid):
    """The processor time of the process's llvmpipe threads."""
    ticks = 0
    task = f"/proc/{pid}/task"
    for thread in os.listdir(task):
        try:
            with open(os.path.join(task, thread, "stat")) as f:
                name, fields = f.read().split("(", 1)[1].rsplit(")", 1)
        except OSError:
            continue  # a thread that ended meanwhile
        if name.startswith("llvmpipe"):
            fields = fields.split()
            ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def figures(program):
    pid = program.process.pid
    return Figures(program.cpu_seconds(), peak_bytes(pid), rendering_seconds(pid))


def reached(program, state, what):
    """The state's first true value, waiting as long as the program works
    towards it; fails once it has ended or stayed at rest without it."""
    value = program.wait_while_working(state, IDLE_SECONDS)
    if not value:
        ended = program.process.poll()
        raise StepFailed(what + ("" if ended is None else f" (the program ended with status {ended})"))
    return value


def drawn(program, window, step):
    """The figures once the render view shows its picture with no busy
    message up and the program at rest."""
    reached(program, lambda: program.drawn_view(window, 0), f"{step}: the view was not drawn")
    if not program.alone(window, SECONDS):
        raise StepFailed(f"{step}: the program stayed busy")
    return figures(program)


def closed(program, window, what):
    if program.close(window, 60) != 0:
        raise StepFailed(f"{what} did not close with status 0")


def without_scan(program_path, folder):
    program = Program(program_path, folder, env_extra=ENVIRONMENT)
    try:
        window = reached(program, lambda: program.main_window(0), "the program without a scan showed no window")
        if not program.alone(window, SECONDS):
            raise StepFailed("the program without a scan did not come to rest")
        shown = figures(program)
        closed(program, window, "the program without a scan")
        return shown
    finally:
        program.stop()


def first_start(program_path, folder, scan):
    """The figures of a start in a new home once the scan is drawn."""
    program = Program(program_path, folder, ["-in", scan], env_extra=ENVIRONMENT)
    try:
        window = reached(program, lambda: program.scan_window(0), "the first start did not open the scan")
        shown = drawn(program, window, "first start")
        closed(program, window, "the first start")
        return shown
    finally:
        program.stop()


def with_scans(program_path, folder, first, second):
    """The figures after each of the steps."""
    shown = {}
    program = Program(program_path, folder, ["-in", first], env_extra=ENVIRONMENT)
    try:
        window = reached(program, lambda: program.scan_window(0), "the scan did not open")
        shown["open"] = drawn(program, window, "open")

        type_into_concrete(window, "%g" % CHANGED_PERMITTIVITY)
        run("xdotool", "key", "Return")
        # The key starts the re-run; the old picture stays up meanwhile, and
        # the program comes to rest once the new one is drawn.
        shown["change"] = drawn(program, window, "change")

        key(window, "ctrl+o")
        if not choose_file("^Select scan file$", second):
            raise StepFailed("no open dialog")
        reached(program, lambda: window_name(window).startswith(SECOND_NAME + " - "), "the second scan did not open")
        shown["second scan"] = drawn(program, window, "second scan")
        closed(program, window, "the program")
    finally:
        program.stop()
    # The settings of the first scan were stored as the second one opened.
    if abs(stored_permittivity(first) - CHANGED_PERMITTIVITY) > 1e-6:
        raise StepFailed("the permittivity change did not reach the first scan")
    return shown


class Round:
    """One round's figures and what they give against its baselines."""

    def __init__(self, program, kd_tool, folder, first, second):
        self.load = [load_average()]
        home = os.path.join(folder, "home")
        self.first_start = first_start(program, home, shutil.copy(first, os.path.join(folder, "copy.zscan")))
        self.alone = without_scan(program, home)
        self.tool_alone = finished_run([kd_tool, "version"], home)
        self.tool_open = finished_run([kd_tool, "open", first], home)
        self.shown = with_scans(program, home, first, second)
        self.load.append(load_average())

    def step_cpu(self, step):
        """The processor time of the step alone (the open's from the start)."""
        index = STEPS.index(step)
        before = self.shown[STEPS[index - 1]] if index else Figures(0.0, 0, 0.0)
        return self.shown[step].cpu - before.cpu, self.shown[step].rendering - before.rendering

    def open_above_start(self):
        return self.shown["open"].cpu - self.alone.cpu

    def tool_ratio(self):
        return self.open_above_start() / self.tool_open.cpu

    def peak_ratio(self, step, volumes):
        return (self.shown[step].peak - self.alone.peak) / volumes

    def tool_peak_ratio(self, volumes):
        return (self.tool_open.peak - self.tool_alone.peak) / volumes

    def report(self, number, volumes):
        print(f"round {number} [load average {self.load[0]}–{self.load[1]}]:")
        print(f"  the first start in a new home: processor time to the first drawing {self.first_start.cpu:.2f} s "
              f"(llvmpipe {self.first_start.rendering:.2f} s)")
        cpu, rendering = self.step_cpu("open")
        print(f"  processor time to the first drawing {cpu:.2f} s (llvmpipe {rendering:.2f} s); "
              f"the start without a scan {self.alone.cpu:.2f} s; open above the start "
              f"{self.open_above_start():.2f} s = {self.tool_ratio():.2f} × kd-tool open ({self.tool_open.cpu:.2f} s)")
        for step in STEPS[1:]:
            cpu, rendering = self.step_cpu(step)
            print(f"  processor time of the {step} to its drawing {cpu:.2f} s (llvmpipe {rendering:.2f} s)")
        print(f"  peak resident size: without a scan {self.alone.peak / MIB:.0f} MiB; "
              + "; ".join(f"after the {step} {self.shown[step].peak / MIB:.0f} MiB "
                          f"({self.peak_ratio(step, volumes):.1f} × the volumes above the program's own)"
                          for step in STEPS))
        print(f"  kd-tool open: peak {self.tool_open.peak / MIB:.0f} MiB, its own {self.tool_alone.peak / MIB:.0f} MiB "
              f"({self.tool_peak_ratio(volumes):.1f} × the volumes above its own)")


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def span(values, form="%.2f"):
    low, high = min(values), max(values)
    return form % low if form % low == form % high else (form + "–" + form) % (low, high)


def summary(rounds, volumes):
    loads = [float(load) for r in rounds for load in r.load]
    print(f"summary of {len(rounds)} round(s) [load average {min(loads):.0f}–{max(loads):.0f}]:")
    print(f"  the first start in a new home: processor time to the first drawing "
          f"{span([r.first_start.cpu for r in rounds])} s")
    print(f"  processor time to the first drawing {span([r.step_cpu('open')[0] for r in rounds])} s; "
          f"open above the start ÷ kd-tool open {span([r.tool_ratio() for r in rounds])}; "
          f"change {span([r.step_cpu('change')[0] for r in rounds])} s; "
          f"second scan {span([r.step_cpu('second scan')[0] for r in rounds])} s")
    print("  peak above the program's own ÷ two float volumes: "
          + "; ".join(f"{step} {span([r.peak_ratio(step, volumes) for r in rounds], '%.1f')}" for step in STEPS)
          + f"; kd-tool open above its own {span([r.tool_peak_ratio(volumes) for r in rounds], '%.1f')}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("kd_tool")
    parser.add_argument("tools")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    folder = tempfile.mkdtemp(prefix="program-open-bench-")
    try:
        first = make_scan(args.tools, os.path.join(folder, "first.zscan"), "First")
        second = make_scan(args.tools, os.path.join(folder, "second.zscan"), SECOND_NAME)
        volumes = float_volume_bytes(args.kd_tool, first)
        print(f"image8 cap scan: two float volumes {volumes / MIB:.1f} MiB")
        rounds = []
        with window_manager():
            for number in range(1, args.rounds + 1):
                # Each round opens copies that hold the generator's settings.
                here = os.path.join(folder, f"round-{number}")
                os.makedirs(here)
                copies = [shutil.copy(scan, here) for scan in (first, second)]
                rounds.append(Round(program, args.kd_tool, here, *copies))
                rounds[-1].report(number, volumes)
        summary(rounds, volumes)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except StepFailed as failure:
        sys.exit(f"program_open_bench: {failure}")
