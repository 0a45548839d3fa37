#!/usr/bin/python3
"""A conversion over a scan killed midway leaves only what the next write
removes.

    check_killed_conversion.py KD_TOOL TOOLS_DIR WORKDIR

kill -9 at a random moment while "kd-tool convert" writes a raw file of the
8x8 cap (280 A-scans) over a scan, 12 runs: the scan is then the old file or
the whole conversion, and all that is left beside it is one temporary per
run, named as the target followed by ".<16 hex digits>.tmp" (h5py
compares the conversion's datasets); once such
leftovers are old, the next conversion removes them.
"""
import filecmp
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import time

import h5py
import numpy

KILL_RUNS = 12
POLL_S = 0.0002
# Old enough for the next write to take a leftover for a killed one's.
STALE_AGE_S = 120

kd_tool, tools, work = sys.argv[1], sys.argv[2], sys.argv[3]


def generate(tool, *args):
    subprocess.run([sys.executable, os.path.join(tools, tool)] + list(args), check=True,
                   stdout=subprocess.DEVNULL)


def contents(path):
    """Every dataset's bytes by path (HDF5 keeps object times too, which differ
    from one conversion to the next)."""
    out = {}
    with h5py.File(path, "r") as f:
        f.visititems(lambda name, obj: out.__setitem__(name, numpy.asarray(obj[()]).tobytes())
                     if isinstance(obj, h5py.Dataset) else None)
    return out


def leftovers(folder, keep):
    return sorted(set(os.listdir(folder)) - set(keep))


def convert(raw, target):
    return subprocess.Popen([kd_tool, "convert", raw, target], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def main():
    random.seed(71)
    failures = []
    shutil.rmtree(work, ignore_errors=True)
    folder = os.path.join(work, "scans")
    os.makedirs(folder)
    raw = os.path.join(work, "cap.zm")
    old = os.path.join(work, "old.zscan")
    generate("make_zm.py", "scan", raw, "--kind", "8x8", "--records", "281")
    generate("make_zscan.py", "scan", old, "--kind", "4x4", "--ascans", "60")
    converted = os.path.join(work, "converted.zscan")
    start = time.monotonic()
    subprocess.run([kd_tool, "convert", raw, converted], check=True, capture_output=True)
    window = time.monotonic() - start

    target = os.path.join(folder, "scan.zscan")
    temporary = re.compile(re.escape("scan.zscan") + r"\.[0-9a-f]{16}\.tmp")
    for attempt in range(KILL_RUNS):
        shutil.copy(old, target)
        before = leftovers(folder, ["scan.zscan"])
        process = convert(raw, target)
        time.sleep(random.uniform(0.0, window))
        process.kill()
        process.wait()
        if not filecmp.cmp(target, old, shallow=False) and contents(target) != contents(converted):
            failures.append("run %d: the scan is neither the old file nor the conversion" % attempt)
        new = [name for name in leftovers(folder, ["scan.zscan"]) if name not in before]
        if len(new) > 1 or any(not temporary.fullmatch(name) for name in new):
            failures.append("run %d left %s" % (attempt, new))
    left = leftovers(folder, ["scan.zscan"])
    print("%d runs killed within %.0f ms left %d temporaries" % (KILL_RUNS, window * 1000, len(left)))
    past = time.time() - STALE_AGE_S
    for name in left:
        os.utime(os.path.join(folder, name), (past, past))
    if convert(raw, target).wait() != 0:
        failures.append("the conversion after the killed ones failed")
    if leftovers(folder, ["scan.zscan"]):
        failures.append("the next conversion left %s" % leftovers(folder, ["scan.zscan"]))

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


sys.exit(main())
