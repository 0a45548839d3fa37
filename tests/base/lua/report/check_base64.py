"""Checks encoded files against Python's base64.encodebytes.

Usage: check_base64.py FOLDER COUNT
FOLDER holds N.bin data files and N.<piece>.b64 encodings of them; COUNT is
the number of encodings expected.
"""
import base64
import pathlib
import sys


def main():
    folder = pathlib.Path(sys.argv[1])
    expected_count = int(sys.argv[2])
    checked = 0
    failures = []
    for encoded in sorted(folder.glob("*.b64")):
        size = encoded.name.split(".")[0]
        data = (folder / f"{size}.bin").read_bytes()
        if encoded.read_bytes() != base64.encodebytes(data):
            failures.append(encoded.name)
        checked += 1
    if failures:
        print("differ from base64.encodebytes:", ", ".join(failures))
        return 1
    if checked != expected_count:
        print(f"checked {checked} encodings, expected {expected_count}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
