#!/usr/bin/python3
"""Saves generated scans twice through `kd-tool open ... --save`, first with a
changed permittivity that moves the volume under the cursor, then unchanged,
and reads the stored cursor back with h5py: after each save the file holds the
cursor the model shows (kd-tool's layout inputs), and the second save stores
what the first did.

    check_save_round_trip.py KD_TOOL MAKE_ZSCAN
"""
import json
import os
import subprocess
import sys
import tempfile

import h5py

CASES = [
    ("4x4", ["--set", "Permittivity=81"]),
    ("8x8", ["--set", "Permittivity=81"]),
    ("quick", ["--set", "Permittivity=81"]),
    ("4x4", ["--set", "Permittivity=1.5"]),
]


def stored_cursor(path):
    with h5py.File(path, "r") as f:
        application = json.loads(f["UserSettings/Application"][()].decode("utf-8"))
    cursor = application["Visualization"]["Cursor"]
    return [cursor["X"], cursor["Y"], cursor["Z"]]


def main():
    kd_tool, make_zscan = sys.argv[1:3]
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for kind, changes in CASES:
            name = f"{kind} {' '.join(changes)}"
            path = os.path.join(folder, f"{kind}.zscan")
            subprocess.run([sys.executable, make_zscan, "scan", path, "--kind", kind], check=True,
                           stdout=subprocess.DEVNULL)
            stored = []
            for arguments in (changes, []):
                run = subprocess.run([kd_tool, "open", path, *arguments, "--save"], capture_output=True,
                                     text=True)
                if run.returncode != 0:
                    problems.append(f"{name}: kd-tool failed: {run.stderr}")
                    break
                shown = json.loads(run.stdout)["layout"]["inputs"]["cursor"]
                stored.append(stored_cursor(path))
                if any(abs(a - b) > 1e-9 for a, b in zip(stored[-1], shown)):
                    problems.append(f"{name}, save {len(stored)}: the file holds the cursor {stored[-1]}, "
                                    f"the model shows {shown}")
            if len(stored) == 2 and stored[0] != stored[1]:
                problems.append(f"{name}: the second save stored {stored[1]} after {stored[0]}")
    for problem in problems:
        print(problem)
    print(f"{len(CASES)} scans saved twice, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
