#!/usr/bin/python3
"""Settings saves and snapshots through kd-tool never leave a mixed file.

    check_settings_save.py KD_TOOL TOOLS_DIR WORKDIR

- A save keeps every dataset, attribute, link and the user block outside the
  settings as they were (compared with h5py), and saving again does not grow
  the file.
- kill -9 at a random moment while the save runs (from the appearance of its
  temporary file to one and a half times the save's measured length), 25 runs
  each of "open --set ... --save" and "open --snapshot": afterwards the file
  is the old one or the new one, walkable by h5py, with its radar data intact;
  the next save removes what the killed ones left behind.
- A permittivity the program could not open again is not stored: it is kept
  within range, and the file opens again.
"""
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import time

import h5py
import numpy as np

# A fault that spoils a file killed in a quarter of the kill window is found
# by 25 runs with a chance of 1 - 0.75 ** 25 (99.9 %).
KILL_RUNS = 25
POLL_S = 0.0002
# Old enough for the next save to take a leftover temporary for a killed one's.
STALE_AGE_S = 120
SETTINGS = ["Images", "UserSettings/Application", "UserSettings/Information", "UserSettings/Modules",
            "UserSettings/Markers/Annotations", "UserSettings/Markers/DepthCalibration",
            "UserSettings/Markers/Distances", "UserSettings/Markers/Drillholes"]


def describe(path, leave_out):
    """Every object and link of the file outside leave_out, with its attributes
    and stored bytes, and the user block."""
    out = {}
    with h5py.File(path, "r") as f:
        def visit(group, prefix):
            for name in group:
                full = prefix + name
                if any(full == skip or full.startswith(skip + "/") for skip in leave_out):
                    continue
                link = group.get(name, getlink=True)
                attrs = {k: np.asarray(v).tobytes() for k, v in group[name].attrs.items()} \
                    if not isinstance(link, h5py.ExternalLink) else {}
                if isinstance(link, h5py.SoftLink):
                    out[full] = ("soft", link.path)
                    continue
                obj = group[name]
                if isinstance(obj, h5py.Group):
                    out[full] = ("group", attrs)
                    visit(obj, full + "/")
                else:
                    out[full] = ("dataset", str(obj.dtype), obj.shape, obj.chunks, obj.compression,
                                 np.asarray(obj[()]).tobytes(), attrs)
        visit(f, "")
        out["/"] = {k: np.asarray(v).tobytes() for k, v in f.attrs.items()}
        block = f.userblock_size
    with open(path, "rb") as raw:
        out["userblock"] = raw.read(block)
    return out


def settings_state(path):
    """The settings texts and the snapshots' contents (names aside)."""
    with h5py.File(path, "r") as f:
        texts = {name: bytes(f[name][()]) for name in SETTINGS if name in f and name != "Images"}
        images = {name: bytes(f["Images"][name][()]) for name in f.get("Images", {})}
        snapshots = []
        if "UserSettings/Snapshots" in f:
            for name, group in f["UserSettings/Snapshots"].items():
                snapshots.append(sorted((key, bytes(group[key][()])) for key in
                                        ["Application", "Markers/DepthCalibration", "Markers/Drillholes",
                                         "Markers/Distances", "Markers/Annotations"]))
        return texts, images, sorted(snapshots)


def run(kd_tool, *args, check=True):
    result = subprocess.run([kd_tool] + list(args), capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError("kd-tool %s: exit %d\n%s" % (" ".join(args), result.returncode, result.stderr))
    return result


def temporaries(path):
    return glob.glob(glob.escape(path) + ".*.tmp")


def prepare(tools, folder):
    """A generated scan with what a user's file may also hold: a snapshot, an
    audio comment, an attribute on a settings group and a link."""
    path = os.path.join(folder, "original.zscan")
    subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", path, "--kind", "4x4",
                    "--ascans", "40", "--samples", "64"], check=True)
    with h5py.File(path, "a") as f:
        snapshot = f.require_group("UserSettings/Snapshots").create_group("2026-01-02 03:04:05")
        for key in ["Application", "Markers/DepthCalibration", "Markers/Drillholes", "Markers/Distances",
                    "Markers/Annotations"]:
            snapshot[key] = np.bytes_("{}")
        f.create_dataset("UserSettings/AudioComment", data=np.frombuffer(b"RIFF" + bytes(200), dtype=np.uint8),
                         chunks=True, compression="gzip")
        f["UserSettings"].attrs["Note"] = np.bytes_("kept")
        f["Extra/Hardware"] = h5py.SoftLink("/Hardware")
    return path


def check_save_keeps_everything(kd_tool, original, folder, failures):
    path = os.path.join(folder, "kept.zscan")
    shutil.copy(original, path)
    before = describe(original, SETTINGS)
    run(kd_tool, "open", path, "--set", "Permittivity=9.5", "--save")
    if describe(path, SETTINGS) != before:
        failures.append("a save changed objects outside the settings")
    with h5py.File(path, "r") as f:
        application = json.loads(f["UserSettings/Application"][()])
    if application["Processing"]["Permittivity"] != 9.5:
        failures.append("the saved permittivity is %r" % application["Processing"]["Permittivity"])
    size = os.path.getsize(path)
    for _ in range(4):
        run(kd_tool, "open", path, "--save")
    if os.path.getsize(path) > size:
        failures.append("saving again grew the file from %d to %d bytes" % (size, os.path.getsize(path)))
    if temporaries(path):
        failures.append("a save left %s" % temporaries(path))


def start_and_wait_for_save(kd_tool, path, args):
    """Starts kd-tool and returns it once its temporary file appeared (or it ended)."""
    process = subprocess.Popen([kd_tool, "open", path] + args, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    while process.poll() is None and not temporaries(path):
        time.sleep(POLL_S)
    return process


def save_seconds(kd_tool, path, args):
    """From the temporary's appearance to the end of the run."""
    process = start_and_wait_for_save(kd_tool, path, args)
    start = time.monotonic()
    process.wait()
    return time.monotonic() - start


def kill_during(kd_tool, path, args, window):
    process = start_and_wait_for_save(kd_tool, path, args)
    time.sleep(random.uniform(0.0, window))
    process.kill()
    process.wait()


def check_kills(kd_tool, original, folder, args, failures):
    label = " ".join(args)
    # Saved once, so that the save that follows a snapshot writes the texts
    # as they are and a file holds only the states before and after the run.
    base = os.path.join(folder, "base.zscan")
    shutil.copy(original, base)
    run(kd_tool, "open", base, "--save")
    path = os.path.join(folder, "killed.zscan")
    shutil.copy(base, path)
    old = settings_state(path)
    window = 1.5 * save_seconds(kd_tool, path, list(args))
    new = settings_state(path)
    data = describe(base, SETTINGS + ["UserSettings/Snapshots"])
    if new == old:
        failures.append("%s: changes nothing, the kills would show nothing" % label)
    outcomes = {"old": 0, "new": 0}
    for attempt in range(KILL_RUNS):
        shutil.copy(base, path)
        kill_during(kd_tool, path, list(args), window)
        try:
            state = settings_state(path)
            intact = describe(path, SETTINGS + ["UserSettings/Snapshots"]) == data
        except Exception as error:  # h5py cannot walk it
            failures.append("%s, run %d: unreadable file: %s" % (label, attempt, error))
            continue
        if not intact:
            failures.append("%s, run %d: the radar data changed" % (label, attempt))
        if state == old:
            outcomes["old"] += 1
        elif state == new:
            outcomes["new"] += 1
        else:
            failures.append("%s, run %d: the settings are neither the old nor the new ones" % (label, attempt))
    print("%s: %d old, %d new of %d runs killed within %.0f ms of the save's start" %
          (label, outcomes["old"], outcomes["new"], KILL_RUNS, window * 1000))
    if outcomes["old"] == 0:
        # A writer that made no temporary (one that saved in place) ends
        # before any kill: the runs would show nothing of what a kill does.
        failures.append("%s: no kill fell inside the save, the runs showed nothing" % label)
    past = time.time() - STALE_AGE_S
    for leftover in temporaries(path):
        os.utime(leftover, (past, past))
    run(kd_tool, "open", path, "--save")
    if temporaries(path):
        failures.append("%s: the next save left %s" % (label, temporaries(path)))


def check_permittivity_range(kd_tool, original, folder, failures):
    path = os.path.join(folder, "permittivity.zscan")
    for given, kept in [(0.3, 0.5), (500.0, 100.0)]:
        shutil.copy(original, path)
        run(kd_tool, "open", path, "--set", "Permittivity=%g" % given, "--save")
        reopened = run(kd_tool, "open", path, check=False)
        if reopened.returncode != 0:
            failures.append("permittivity %g: the saved file does not open: %s" % (given, reopened.stderr))
            continue
        if abs(json.loads(reopened.stdout)["permittivity"] - kept) > 1e-6:
            failures.append("permittivity %g: reopened with %s" % (given, json.loads(reopened.stdout)["permittivity"]))
    # A value stored by another program is taken within range, with a log record.
    shutil.copy(original, path)
    with h5py.File(path, "a") as f:
        application = json.loads(f["UserSettings/Application"][()])
        application["Processing"]["Permittivity"] = 0.2
        del f["UserSettings/Application"]
        f["UserSettings/Application"] = np.bytes_(json.dumps(application))
    opened = run(kd_tool, "open", path, check=False)
    if opened.returncode != 0 or abs(json.loads(opened.stdout)["permittivity"] - 0.5) > 1e-6:
        failures.append("a stored permittivity of 0.2 is not opened as 0.5: %s" % opened.stderr[-300:])
    elif "0.2" not in opened.stderr:
        failures.append("the stored permittivity's repair is not logged: %r" % opened.stderr[-300:])


def main():
    start = time.monotonic()
    kd_tool, tools, folder = sys.argv[1:4]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    random.seed(67)
    failures = []
    original = prepare(tools, folder)
    check_save_keeps_everything(kd_tool, original, folder, failures)
    check_kills(kd_tool, original, folder, ["--set", "Permittivity=9.5", "--save"], failures)
    check_kills(kd_tool, original, folder, ["--snapshot"], failures)
    check_permittivity_range(kd_tool, original, folder, failures)
    for failure in failures:
        print(failure)
    print("%d kill runs each of 2 writes, %.0f s" % (KILL_RUNS, time.monotonic() - start))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
