#!/usr/bin/python3
"""Tells whether a scan file written by the system holds the recording of
another, read with h5py and tools/check_zscan.py rather than our own HDF5 code.

    same_recording.py ORIGINAL COPY [--permittivity E]

The copy must hold every group and dataset outside the user's settings
(/UserSettings) and the preview images (/Images) as the original does: the same
names, shapes, types, samples and attributes; the same texts in its 512-byte
user block; and the same complaints of tools/check_zscan.py (none for a file
of the current version). With --permittivity the copy's processing settings
hold that permittivity; without, its settings are the original's.

Prints one line per difference and exits 1 when there is any.
"""
import argparse
import json
import os
import subprocess
import sys

import h5py
import numpy as np

USER_BLOCK = 512
SETTINGS = ("UserSettings", "Images")
CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_zscan.py")


def user_block_texts(path):
    with open(path, "rb") as f:
        block = f.read(USER_BLOCK)
    return [text for text in block.split(b"\0") if text]


def objects(f, leave_out):
    found = {}

    def visit(name, obj):
        if name.split("/")[0] not in leave_out:
            found[name] = obj

    f.visititems(visit)
    return found


def attributes(obj):
    return {name: obj.attrs[name] for name in obj.attrs}


def same_value(a, b):
    """Byte for byte: a NaN temperature record equals itself."""
    a, b = np.asarray(a), np.asarray(b)
    if a.dtype != b.dtype or a.shape != b.shape:
        return False
    if a.dtype.kind == "O":
        return np.array_equal(a, b)
    return a.tobytes() == b.tobytes()


def compare_attributes(where, original, copy, problems):
    a, b = attributes(original), attributes(copy)
    if sorted(a) != sorted(b):
        problems.append(f"{where}: attributes {sorted(a)} became {sorted(b)}")
        return
    for name in a:
        if not same_value(a[name], b[name]):
            problems.append(f"{where}@{name}: {a[name]!r} became {b[name]!r}")


def compare_objects(original, copy, leave_out, problems):
    a, b = objects(original, leave_out), objects(copy, leave_out)
    for name in sorted(set(a) - set(b)):
        problems.append(f"/{name}: missing in the copy")
    for name in sorted(set(b) - set(a)):
        problems.append(f"/{name}: not in the original")
    for name in sorted(set(a) & set(b)):
        x, y = a[name], b[name]
        if isinstance(x, h5py.Dataset) != isinstance(y, h5py.Dataset):
            problems.append(f"/{name}: a group and a dataset")
            continue
        if isinstance(x, h5py.Dataset):
            if x.shape != y.shape or x.dtype != y.dtype:
                problems.append(f"/{name}: {x.shape} {x.dtype} became {y.shape} {y.dtype}")
            elif not same_value(x[()], y[()]):
                problems.append(f"/{name}: other samples")
        compare_attributes("/" + name, x, y, problems)


def check_complaints(path):
    run = subprocess.run([sys.executable, CHECK, path], capture_output=True, text=True)
    prefix = path + ": "
    return sorted(line[len(prefix):] if line.startswith(prefix) else line
                  for line in (run.stdout + run.stderr).splitlines())


def stored_permittivity(f):
    application = json.loads(f["UserSettings/Application"][()].decode("utf-8"))
    return float(np.float32(application["Processing"]["Permittivity"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("original")
    parser.add_argument("copy")
    parser.add_argument("--permittivity", type=float)
    args = parser.parse_args()
    problems = []
    if user_block_texts(args.original) != user_block_texts(args.copy):
        problems.append(f"user block texts {user_block_texts(args.original)} became "
                        f"{user_block_texts(args.copy)}")
    with h5py.File(args.original, "r") as original, h5py.File(args.copy, "r") as copy:
        compare_attributes("/", original, copy, problems)
        if args.permittivity is None:
            compare_objects(original, copy, ("Images",), problems)
        else:
            compare_objects(original, copy, SETTINGS, problems)
            found = stored_permittivity(copy)
            if abs(found - np.float32(args.permittivity)) > 1e-6:
                problems.append(f"permittivity {found} stored, not {args.permittivity}")
    before, after = check_complaints(args.original), check_complaints(args.copy)
    if before != after:
        problems.append(f"check_zscan found {after} where the original gives {before}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
