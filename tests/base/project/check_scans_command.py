#!/usr/bin/python3
"""kd-tool scans lists a project folder with what h5py and json read from the same files.

    check_scans_command.py KD_TOOL FIXTURES WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys

import h5py


def read_json_dataset(f, path):
    text = f[path][()]
    text = text.decode("utf-8") if isinstance(text, bytes) else text
    return json.loads(text.rstrip("\0"))


def main():
    kd_tool, fixtures, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(fixtures, "scans"), work)
    os.remove(os.path.join(work, "comment.wav"))
    info = {"Projectname": "Br\u00fccke", "Location": "L", "Object": "O", "Customer": "C", "Operator": "Op",
            "Comment": "a \"quoted\" text", "CreationDate": "2012-05-03 14:22:10"}
    with open(os.path.join(work, "ProjectInfo.jpr"), "w", encoding="utf-8") as f:
        json.dump({"ProjectInfo": "Sensing", "Product": "KD 700", "Info": info}, f, ensure_ascii=False)
    with open(os.path.join(work, "notes.txt"), "w") as f:
        f.write("not a scan")

    run = subprocess.run([kd_tool, "scans", work], capture_output=True, text=True)
    if run.returncode != 0:
        print("kd-tool scans failed:", run.stderr)
        return 1
    listing = json.loads(run.stdout)
    problems = []
    if listing["projectInfo"] != info:
        problems.append("project information %r" % listing["projectInfo"])
    files = sorted(name for name in os.listdir(work) if name.endswith(".zscan"))
    if [scan["file"] for scan in listing["scans"]] != files:
        problems.append("files %r" % [scan["file"] for scan in listing["scans"]])
    for scan in listing["scans"]:
        with h5py.File(os.path.join(work, scan["file"]), "r") as f:
            meta = read_json_dataset(f, "Measuring/MetaData")
            information = read_json_dataset(f, "UserSettings/Information")
            audio = len(f["UserSettings/AudioComment"][()]) if "UserSettings/AudioComment" in f else 0
        expected = {
            "kind": 1,
            "comment": information.get("Comment", ""),
            "serialNumber": meta["MeasurementSource"]["Attributes"]["SerialNum"],
            "scanNumber": meta["RawData"]["Properties"]["ScanNumber"],
            "type": 1 if meta["MeasurementType"]["Value"].startswith("QuickScanRecording") else 2,
            "audioCommentBytes": audio,
        }
        for key, value in expected.items():
            if scan[key] != value:
                problems.append("%s: %s is %r, h5py reads %r" % (scan["file"], key, scan[key], value))
    for problem in problems:
        print(problem)
    print("%d scans listed, %d problems" % (len(listing["scans"]), len(problems)))
    return 1 if problems or not listing["scans"] else 0


if __name__ == "__main__":
    sys.exit(main())
