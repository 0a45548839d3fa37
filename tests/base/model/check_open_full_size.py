#!/usr/bin/python3
"""Opens scans at the sizes the device writes with `kd-tool open`: every kind at
the readers' A-scan caps (quick 2040, 4x4 image 160, 8x8 image 280 per
B-scan), .zscan files and .zm files (200 samples, one record more than the cap) of
every format version for the 8x8 kind and of the oldest and newest for the
others, and one .zscan beyond the cap. The newest .zscan and the one beyond
the cap have the device's 512 samples; the other .zscan files have few, as
the samples do not count towards the cap. Each must open with its A-scans
cut to the cap:
aligning the channels adds 14 A-scans, image scans are then padded to and cut
at floor(840 / d) (4x4) or floor(1440 / d) (8x8) A-scans, d the sample
distance, as the generators store it. A raw file's cap counts records, one
more than its A-scans.

    check_open_full_size.py KD_TOOL MAKE_ZSCAN MAKE_ZM
"""
import concurrent.futures
import importlib.util
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

ALIGNMENT_GROWTH = 14
CAPS = {"quick": 2040, "4x4": 160, "8x8": 280}
PADDED_LENGTH = {"4x4": 840.0, "8x8": 1440.0}
# The sample distances the generators write (mm).
ZSCAN_DISTANCE = 4.75
ZM_DISTANCE = 4.75
# The device's samples per A-scan, and few: what is cut counts A-scans only.
CAP_SAMPLES = 512
FEW_SAMPLES = 16


def generator_versions(path):
    """The format versions the generator at path writes."""
    sys.path.insert(0, os.path.dirname(path))
    spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.VERSIONS


def expected_ascans(kind, distance, extension):
    # A raw file's first record of a sweep only gives the first index.
    count = CAPS[kind] - (1 if extension == ".zm" else 0) + ALIGNMENT_GROWTH
    if kind == "quick":
        return count
    return math.floor(PADDED_LENGTH[kind] / distance)


def cases(make_zscan, make_zm):
    # Every format version of the 8x8 image scan, whose volumes are the
    # largest; the other kinds in the oldest and the newest version.
    for kind in CAPS:
        zscan_versions, zm_versions = generator_versions(make_zscan), generator_versions(make_zm)
        if kind != "8x8":
            zscan_versions, zm_versions = zscan_versions[::len(zscan_versions) - 1], zm_versions[::len(zm_versions) - 1]
        for version in zscan_versions:
            samples = CAP_SAMPLES if version == zscan_versions[-1] else FEW_SAMPLES
            yield ("zscan-%s-%s" % (kind, version), ".zscan", kind, ZSCAN_DISTANCE,
                   [make_zscan, "scan", None, "--kind", kind, "--version", version, "--samples", str(samples),
                    "--ascans", str(CAPS[kind]), "--sample-distance", str(ZSCAN_DISTANCE)])
        for version in zm_versions:
            yield ("zm-%s-%s" % (kind, version), ".zm", kind, ZM_DISTANCE,
                   [make_zm, "scan", None, "--kind", kind, "--version", version,
                    "--records", str(CAPS[kind] + 1)])
        yield ("zscan-%s-beyond-cap" % kind, ".zscan", kind, ZSCAN_DISTANCE,
               [make_zscan, "scan", None, "--kind", kind, "--samples", str(CAP_SAMPLES), "--ascans",
                str(CAPS[kind] + 40), "--sample-distance", str(ZSCAN_DISTANCE)])


def check(kd_tool, folder, case):
    name, extension, kind, distance, command = case
    path = os.path.join(folder, name + extension)
    command = [sys.executable] + [path if part is None else part for part in command]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    try:
        run = subprocess.run([kd_tool, "open", path, "--read-only"], capture_output=True, text=True)
    finally:
        os.remove(path)
    if run.returncode != 0:
        return ["%s: kd-tool open exited %d: %s" % (name, run.returncode, run.stderr.strip()[-400:])]
    got = json.loads(run.stdout)
    failures = []
    if got["hasScanData"] is not True:
        failures.append("%s: hasScanData is %r" % (name, got["hasScanData"]))
    want = expected_ascans(kind, distance, extension)
    keys = ["aScansX"] if kind == "quick" else ["aScansX", "aScansY"]
    for key in keys:
        if got[key] != want:
            failures.append("%s: %s is %r, expected %r" % (name, key, got[key], want))
    return failures


def main():
    kd_tool, make_zscan, make_zm = sys.argv[1:4]
    start = time.monotonic()
    folder = tempfile.mkdtemp(prefix="check-open-full-")
    table = list(cases(make_zscan, make_zm))
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            results = list(pool.map(lambda case: check(kd_tool, folder, case), table))
    finally:
        shutil.rmtree(folder)
    failures = [failure for result in results for failure in result]
    for failure in failures:
        print(failure)
    print("%d cases, %d failures, %.0f s" % (len(table), len(failures), time.monotonic() - start))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
