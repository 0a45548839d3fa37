#!/usr/bin/python3
"""Opens generated scans with `kd-tool open` and compares what the model decided
with values recomputed here from the same files (h5py, NumPy):

- sample time = stored sample time x (1 + (T - 20) x 0.000898), T the mean
  delay-line temperature (mean of each sweep's A-scans, then of the sweeps of
  an axis, then of both axes), 20 when missing or outside -20..100;
- quick scans keep their A-scans (230 in the named case, after alignment),
  image scans padded to and cut at floor(840 / d) (4x4) or floor(1440 / d)
  (8x8) A-scans, d the sample distance;
- scan offsets, start-point cone and quick-scan direction mark from the start
  point;
- origins (D, -offset X, 0) and (D, 0, -offset Y) with
  D = -(permittivity x -1.42 + 39.8) and depth spacing
  sample time x 500e-12 x 299792458 / sqrt(permittivity).

The permittivity is the one the file stores in its processing settings.

    check_open.py KD_TOOL MAKE_ZSCAN
"""
import filecmp
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np

# Aligning the channels to the antenna positions lengthens every B-scan by 14
# A-scans before the model counts them.
ALIGNMENT_GROWTH = 14
QUICK_DIRECTIONS = {"Left-Right": 1, "Right-Left": 2, "Top-Down": 3, "Bottom-Up": 4}
CORNERS = {"TopLeft": 5, "TopRight": 6, "BottomRight": 7, "BottomLeft": 8}
MARKS = {1: [[0, 36, 0], [0, 0, 20], [0, 0, -20]], 2: [[0, -36, 0], [0, 0, 20], [0, 0, -20]],
         3: [[0, 20, 18], [0, 0, -18], [0, 40, -18]], 4: [[0, -20, -18], [0, 0, 18], [0, -40, 18]]}

# name, generator options, values the cases name outright
CASES = [
    ("warm", "--kind 4x4 --ascans 150 --delay-temperature 30", {"sampleTime": 50.449}),
    ("hot", "--kind 4x4 --ascans 150 --delay-temperature 120", {"sampleTime": 50.0}),
    ("no-temperature", "--kind 4x4 --ascans 150 --delay-temperature none", {"sampleTime": 50.0}),
    ("cold", "--kind 4x4 --ascans 150 --delay-temperature -20", {"sampleTime": 48.204}),
    ("kind2", "--kind 4x4 --ascans 150 --start TopLeft", {"aScansX": 168, "aScansY": 168}),
    ("kind3", "--kind 8x8 --ascans 250 --start TopLeft", {"aScansX": 288, "aScansY": 288}),
    ("kind2-start7", "--kind 4x4 --ascans 150 --start BottomRight",
     {"scanOffsetX": 120, "scanOffsetY": 120, "cone": [99, 660, 660]}),
    ("kind3-start6", "--kind 8x8 --ascans 300 --start TopRight", {}),
    ("kind2-start8", "--kind 4x4 --ascans 180 --start BottomLeft", {}),
    ("quick-start2", "--kind quick --ascans 216 --start Right-Left",
     {"scanOffsetX": 1115, "directionMark": MARKS[2], "hasScanData": True}),
    ("quick-start3", "--kind quick --ascans 100 --start Top-Down", {"scanOffsetX": 35}),
]


def mean_delay(f, axis):
    if axis not in f["Measuring/RawData"]:
        return None
    means = []
    for sweep in f["Measuring/RawData"][axis].values():
        if "SensorTemp" not in sweep:
            return math.nan
        means.append(float(np.mean(sweep["SensorTemp"]["Temp_Delay"].astype(np.float64))))
    return float(np.mean(means)) if means else None


def expected(path):
    with h5py.File(path, "r") as f:
        meta = json.loads(f["Measuring/MetaData"][()].decode("utf-8"))
        raw = meta["RawData"]
        subtype = meta["Attributes"]["MeasuringSubType"]
        kind = {"QuickScanRecording": 1, "ImageScan4x4": 2, "ImageScan8x8": 3}[subtype]
        axes = [m for m in (mean_delay(f, "X"), mean_delay(f, "Y")) if m is not None]
        application = json.loads(f["UserSettings/Application"][()].decode("utf-8"))
        permittivity = np.float32(application["Processing"]["Permittivity"])
        first_x = next(iter(f["Measuring/RawData/X"].values()))
        ascans = first_x["TX1RX1"].shape[1] + ALIGNMENT_GROWTH
    stored_time = np.float32(raw["Attributes"]["SampleTimeActual"])
    d = float(np.float32(raw["Attributes"]["SampleDistance"]))
    temperature = float(np.mean(axes)) if axes else math.nan
    if not (-20 <= temperature <= 100):
        temperature = 20.0
    sample_time = float(np.float32(stored_time * (1 + (temperature - 20) * 0.000898)))
    out = {"kind": kind, "sampleTime": sample_time, "quickScan": kind == 1, "hasScanData": True}
    if kind == 1:
        start = QUICK_DIRECTIONS[raw["Properties"]["ScanDirection"]]
        offset_x = ascans * d - 35 if start in (2, 4) else 35.0
        out.update(aScansX=ascans, scanOffsetX=offset_x, scanOffsetY=0.0, directionMark=MARKS[start],
                   cone=[99, 0, -55])
    else:
        grid = 600.0 if kind == 2 else 1200.0
        count = math.floor((2 * 120 + grid) / d)
        assert count == math.floor((840.0 if kind == 2 else 1440.0) / d)
        start = CORNERS[raw["Properties"]["StartPoint"]]
        far = count * d - grid - 120
        offset_x = far if start in (6, 7) else 120.0
        offset_y = far if start in (7, 8) else 120.0
        cone = {5: [99, -60, -60], 6: [99, grid + 60, -60], 7: [99, grid + 60, grid + 60],
                8: [99, -60, grid + 60]}[start]
        out.update(aScansX=count, aScansY=count, scanOffsetX=offset_x, scanOffsetY=offset_y, cone=cone,
                   directionMark=[[0, 0, 0]] * 3)
    out["startPoint"] = start
    depth = -(float(permittivity) * -1.42 + 39.8)
    out["originX"] = [depth, -out["scanOffsetX"], 0.0]
    out["originY"] = [depth, 0.0, -out["scanOffsetY"]]
    root = float(np.float32(np.sqrt(permittivity)))
    out["spacing0"] = sample_time * 500e-12 * 299792458 / root
    return out


def close(a, b, tol):
    if isinstance(a, list):
        return len(a) == len(b) and all(close(x, y, tol) for x, y in zip(a, b))
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    return abs(a - b) <= tol


def main():
    kd_tool, make_zscan = sys.argv[1], sys.argv[2]
    failures = []
    folder = tempfile.mkdtemp(prefix="check-open-")
    try:
        for name, options, named in CASES:
            path = os.path.join(folder, name + ".zscan")
            subprocess.run([sys.executable, make_zscan, "scan", path, "--samples", "24", "--sample-time", "50",
                            "--sample-distance", "5"] + options.split(), check=True)
            copy = path + ".orig"
            shutil.copyfile(path, copy)
            run = subprocess.run([kd_tool, "open", path, "--read-only"], check=True, capture_output=True,
                                 text=True)
            got = json.loads(run.stdout)
            if not filecmp.cmp(path, copy, shallow=False):
                failures.append("%s: a read-only open changed the file" % name)
            want = expected(path)
            got["spacing0"] = got["spacing"][0]
            for key, value in want.items():
                if not close(value, got[key], 1e-4):
                    failures.append("%s: %s is %r, recomputed %r" % (name, key, got[key], value))
            for key, value in named.items():
                if not close(value, got[key], 5e-4):
                    failures.append("%s: %s is %r, expected %r" % (name, key, got[key], value))
    finally:
        shutil.rmtree(folder)
    for failure in failures:
        print(failure)
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
