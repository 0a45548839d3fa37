"""Prints the placed markers of a scan file as h5py reads them, one line
each: X and Y in mm with three decimals, then the annotation text.

    print_markers.py SCAN Annotations|Drillholes
"""
import json
import sys

import h5py


def main():
    path, kind = sys.argv[1], sys.argv[2]
    with h5py.File(path, "r") as f:
        text = f["/UserSettings/Markers/" + kind][()]
    text = text.decode("utf-8") if isinstance(text, bytes) else str(text)
    for value in json.loads(text)["Values"]:
        sys.stdout.buffer.write(("%.3f %.3f %s\n" % (value["X"], value["Y"], value["Annotation"])).encode("utf-8"))


if __name__ == "__main__":
    main()
