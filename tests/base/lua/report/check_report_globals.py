"""Checks the JSON globals that the report generator handed to a script.

Usage: check_report_globals.py SCAN FOLDER
FOLDER holds one file per global (NAME.txt), written by the script. Each JSON
document must equal what h5py reads from the scan file.
"""
import json
import os
import sys

import h5py


def main():
    scan, folder = sys.argv[1:3]
    with h5py.File(scan, "r") as f:
        def document(path):
            value = f[path][()]
            if hasattr(value, "tobytes"):
                value = value.tobytes()
            if isinstance(value, bytes):
                value = value.rstrip(b"\0").decode("utf-8")
            return json.loads(value)
        markers = "UserSettings/Markers/"
        expected = {
            "prm_metadata": document("Measuring/MetaData"),
            "prm_usersettings": document("UserSettings/Information"),
            "prm_depthcalib": document(markers + "DepthCalibration"),
            "prm_distances": document(markers + "Distances"),
            "prm_annotations": document(markers + "Annotations"),
        }
    failures = 0
    for name, value in expected.items():
        with open(os.path.join(folder, name + ".txt"), encoding="utf-8") as text:
            given = json.load(text)
        if given != value:
            print(f"{name}: {given!r} != {value!r}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
