#!/usr/bin/python3
"""What Python's own readers find in files the project model wrote.

    check_project.py json FILE           the "Info" object of a project information file
    check_project.py information FILE    the "Information" document of a scan file (h5py)
    check_project.py blob FILE DATASET   the dataset's bytes in hex, or "absent"
    check_project.py wav FILE            channels, sample width, rate and frames (wave module)
"""
import json
import sys
import wave

import h5py


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "json":
        with open(path, encoding="utf-8") as f:
            print(json.dumps(json.load(f)["Info"], ensure_ascii=True, sort_keys=True))
    elif command == "information":
        with h5py.File(path, "r") as f:
            text = f["UserSettings/Information"][()]
            text = text.decode("utf-8") if isinstance(text, bytes) else text
            print(json.dumps(json.loads(text.rstrip("\0")), ensure_ascii=True, sort_keys=True))
    elif command == "blob":
        with h5py.File(path, "r") as f:
            print(f[sys.argv[3]][()].tobytes().hex() if sys.argv[3] in f else "absent")
    elif command == "wav":
        with wave.open(path, "rb") as w:
            print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
