#!/usr/bin/python3
"""Where kd-tool process shows a reflector: scans from make_reflector_scan.py
in the device's geometry (every scan kind, start corners plain and mirrored,
sweeps forward and reversed; a point and bars along X and along Y), each
processed and its focus read from the .vti files alone with VTK's reader, in
mm of the program's frame. The focus must lie within 3 mm of the generator's
truth along the sweep, within one track pitch across it and within 12 mm in
depth, in every direction the scan has (placement.py).

usage: check_process_placement.py KD_TOOL GENERATOR"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import placement  # noqa: E402

KD_TOOL, GENERATOR = sys.argv[1], sys.argv[2]
SAMPLES = 160

# kind, start, reversed sweeps, target
CASES = [
    ("quick", "Left-Right", "none", "point"),
    ("quick", "Right-Left", "all", "bar-x"),
    ("quick", "Bottom-Up", "none", "bar-y"),
    ("4x4", "TopLeft", "alternate", "point"),
    ("4x4", "BottomRight", "all", "bar-y"),
    ("4x4", "TopRight", "none", "bar-x"),
    ("8x8", "TopLeft", "none", "bar-x"),
    ("8x8", "TopRight", "alternate", "point"),
    ("8x8", "BottomLeft", "all", "bar-y"),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for number, (kind, start, reversed_, target) in enumerate(CASES):
            case = "%s %s, reversed %s, %s" % (kind, start, reversed_, target)
            scan, manifest_path = (os.path.join(work, "%d.%s" % (number, ext)) for ext in ("zscan", "json"))
            subprocess.run([sys.executable, GENERATOR, scan, "--kind", kind, "--start", start, "--reversed",
                            reversed_, "--target", target, "--samples", str(SAMPLES), "--manifest",
                            manifest_path], check=True)
            with open(manifest_path, encoding="utf-8") as f:
                manifest = json.load(f)
            out = os.path.join(work, str(number))
            run = subprocess.run([KD_TOOL, "process", scan, out], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s: process failed: %s" % (case, run.stderr[-1000:]))
                continue
            for axis in ("X",) if kind == "quick" else ("X", "Y"):
                volume = placement.Volume(os.path.join(out, axis + "-main.vti"))
                for reflector in manifest["reflectors"]:
                    wrong = placement.misplacement(volume, axis.lower(), reflector, manifest["trackDistance"])
                    print("%s, %s volume: %s" % (case, axis, wrong or "in place"))
                    if wrong:
                        failures.append("%s, %s volume: %s" % (case, axis, wrong))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
