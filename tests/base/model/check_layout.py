#!/usr/bin/python3
"""Opens generated scans with `kd-tool open` and recomputes the 2D layout from
the inputs it prints, with the layout's own formulas written out here (all mm):

    g  = int(shX + 10)
    a  = p2/2 - offX
    d  = p2/2 (quick scan)               | p2/2 - offX (image scan)
    e  = a + S2 - p2/2 (quick)           | a + S2 + g - shX + S1
    f  = g + d + S3 - shY + S1
    h  = T + g + S3 - d (quick)          | T + g + S3 + d
    k  = T + g + S2 + a
    m0 = 0 (quick) | -offX;   m = 0 (quick) | S3 - offX

Lines (horizontal, vertical): cursor along X (a, cy)-(e, cy), cursor along Y
(cx, d)-(cx, f), X-section slab and surface lines (-offX, h)-(S2 - offX, h),
Y-section lines (k, m0)-(k, m), the slab lines then moved to the cursor depth
(and cursor depth + slab thickness 0) limited to [-T, M]. Rulers: quick-scan
depth and horizontal image-scan depth at (S2 - offX, h), vertical image-scan
depth at (k, S3 - offX), quick-scan length at (0, M + h + 10), top view at
(-T, 0, 0) and depth at (0, 0, 0). Section images at (0, 0, h) and (0, k, 0).

    check_layout.py KD_TOOL MAKE_ZSCAN
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

TOLERANCE = 1e-9
LINE_LAYER = -1500.0
CASES = [
    ("quick", "--kind quick --samples 64 --ascans 120 --start Left-Right"),
    ("quick-right-left", "--kind quick --samples 64 --ascans 90 --start Right-Left"),
    ("image4x4", "--kind 4x4 --samples 64 --ascans 150 --start TopRight"),
    ("image8x8", "--kind 8x8 --samples 48 --ascans 260 --start BottomLeft"),
]


def expected(inputs):
    s1, s2, s3 = inputs["scanSize"]
    p2 = inputs["sampleDistance"]
    off_x = inputs["scanOffsetX"]
    t = inputs["totalDepthOffset"]
    sh_x, sh_y = inputs["stageShiftX"], inputs["stageShiftY"]
    quick = inputs["quickScan"]
    big_m = inputs["maxVisibleDepth"]
    cx, cy, cz = inputs["cursor"]
    g = float(math.trunc(sh_x + 10))
    a = p2 / 2 - off_x
    d = p2 / 2 if quick else p2 / 2 - off_x
    e = a + s2 - p2 / 2 if quick else a + s2 + g - sh_x + s1
    f = g + d + s3 - sh_y + s1
    h = t + g + s3 - d if quick else t + g + s3 + d
    k = t + g + s2 + a
    m0 = 0.0 if quick else -off_x
    m = 0.0 if quick else s3 - off_x
    quantities = {"g": g, "a": a, "d": d, "e": e, "f": f, "h": h, "k": k, "m0": m0, "m": m}
    z = min(max(cz, -t), big_m)
    lines = {
        "cursorX": [[a, cy], [e, cy]],
        "cursorY": [[cx, d], [cx, f]],
        "surfaceX": [[-off_x, h], [s2 - off_x, h]],
        "surfaceY": [[k, m0], [k, m]],
        "slabUpperX": [[-off_x, h + z], [s2 - off_x, h + z]],
        "slabLowerX": [[-off_x, h + z], [s2 - off_x, h + z]],
        "slabUpperY": [[k + z, m0], [k + z, m]],
        "slabLowerY": [[k + z, m0], [k + z, m]],
    }
    rulers = {
        "quickScanDepth": [LINE_LAYER, s2 - off_x, h],
        "imageScanDepthHorizontal": [LINE_LAYER, s2 - off_x, h],
        "imageScanDepthVertical": [LINE_LAYER, k, s3 - off_x],
        "quickScanLength": [LINE_LAYER, 0.0, big_m + h + 10],
        "topView": [-t, 0.0, 0.0],
        "depth": [0.0, 0.0, 0.0],
    }
    images = {"sectionImageX": [0.0, 0.0, h], "sectionImageY": [0.0, k, 0.0]}
    return quantities, lines, rulers, images


def flatten(value):
    if isinstance(value, list):
        return [x for item in value for x in flatten(item)]
    return [float(value)]


def compare(case, what, got, want, failures, single=False):
    got_values, want_values = flatten(got), flatten(want)
    if single:
        want_values = [float(np.float32(w)) for w in want_values]
    if len(got_values) != len(want_values) or any(
            abs(g - w) > TOLERANCE for g, w in zip(got_values, want_values)):
        failures.append("%s: %s is %r, expected %r" % (case, what, got, want))


def main():
    kd_tool, make_zscan = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for case, options in CASES:
            path = os.path.join(folder, case + ".zscan")
            subprocess.run([sys.executable, make_zscan, "scan", path] + options.split(), check=True)
            result = subprocess.run([kd_tool, "open", path, "--read-only"], check=True, capture_output=True,
                                    text=True)
            layout = json.loads(result.stdout)["layout"]
            inputs = layout["inputs"]
            if inputs["scanSize"][1] <= 0 or inputs["quickScan"] != case.startswith("quick"):
                failures.append("%s: implausible inputs %r" % (case, inputs))
                continue
            quantities, lines, rulers, images = expected(inputs)
            for name, value in quantities.items():
                compare(case, name, layout["quantities"][name], value, failures)
            for name, value in lines.items():
                # The scene keeps line points in single precision.
                compare(case, "line " + name, layout["lines"][name], value, failures, single=True)
            for name, value in rulers.items():
                compare(case, "ruler " + name, layout["rulers"][name], value, failures)
            for name, value in images.items():
                compare(case, name, layout[name], value, failures)
    for failure in failures:
        print(failure)
    print("%d layout mismatches" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
