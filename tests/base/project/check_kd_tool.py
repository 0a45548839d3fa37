#!/usr/bin/python3
"""kd-tool's project commands against what h5py and json read from the same files:
scans lists a project folder, and leaves no temporary files behind when it
exits; convert --embed-raw keeps the raw file's bytes in the new scan file.

    check_kd_tool.py KD_TOOL FIXTURES WORKDIR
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


def check_scans(kd_tool, fixtures, work, environment):
    shutil.copytree(os.path.join(fixtures, "scans"), work)
    os.remove(os.path.join(work, "comment.wav"))
    info = {"Projectname": "Br\u00fccke", "Location": "L", "Object": "O", "Customer": "C", "Operator": "Op",
            "Comment": "a \"quoted\" text", "CreationDate": "2012-05-03 14:22:10"}
    with open(os.path.join(work, "ProjectInfo.jpr"), "w", encoding="utf-8") as f:
        json.dump({"ProjectInfo": "Sensing", "Product": "KD 700", "Info": info}, f, ensure_ascii=False)
    with open(os.path.join(work, "notes.txt"), "w") as f:
        f.write("not a scan")

    run = subprocess.run([kd_tool, "scans", work], capture_output=True, text=True, env=environment)
    if run.returncode != 0:
        return ["kd-tool scans failed: " + run.stderr]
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
        # Members of another type than the listing expects read as empty.
        comment = information.get("Comment", "")
        serial = meta["MeasurementSource"]["Attributes"]["SerialNum"]
        number = meta["RawData"]["Properties"]["ScanNumber"]
        measurement = meta["MeasurementType"]["Value"]
        expected = {
            "kind": 1,
            "comment": comment if isinstance(comment, str) else "",
            "serialNumber": serial if isinstance(serial, str) else "",
            "scanNumber": number if isinstance(number, int) else 0,
            "type": 1 if isinstance(measurement, str) and measurement.startswith("Quick") else 2,
            "audioCommentBytes": audio,
        }
        for key, value in expected.items():
            if scan[key] != value:
                problems.append("%s: %s is %r, h5py reads %r" % (scan["file"], key, scan[key], value))
    if not any(scan["audioCommentBytes"] for scan in listing["scans"]):
        problems.append("no scan with an audio comment listed")
    return problems


def check_convert(kd_tool, fixtures, work, environment):
    problems = []
    raw = os.path.join(fixtures, "raw", "RS_123456789_000020.zm")
    with open(raw, "rb") as f:
        raw_bytes = f.read()
    for embed in (False, True):
        out = os.path.join(work, "embedded.zscan" if embed else "plain.zscan")
        run = subprocess.run([kd_tool, "convert", raw, out] + (["--embed-raw"] if embed else []),
                             capture_output=True, text=True, env=environment)
        if run.returncode != 0:
            problems.append("kd-tool convert failed: " + run.stderr)
            continue
        with h5py.File(out, "r") as f:
            stored = f["Measuring/RawData/ScannerFile"][()].tobytes() if "Measuring/RawData/ScannerFile" in f else None
        if stored != (raw_bytes if embed else None):
            problems.append("%s: embedded raw file %s" % (out, "differs" if stored else "missing"))
        with open(out, "rb") as f:
            if b"Converted by kd-tool V" not in f.read(512):
                problems.append("%s: no note in the user block" % out)
    if not os.path.exists(raw):
        problems.append("convert deleted its input")
    return problems


def main():
    kd_tool, fixtures, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    cache = os.path.join(work, "cache")
    os.makedirs(cache)
    environment = dict(os.environ, XDG_CACHE_HOME=cache)
    problems = check_scans(kd_tool, fixtures, os.path.join(work, "project"), environment)
    problems += check_convert(kd_tool, fixtures, work, environment)
    left = [os.path.join(root, name) for root, dirs, files in os.walk(cache) for name in dirs + files]
    if left != [os.path.join(cache, "TPX")]:
        problems.append("temporary files left behind: %r" % left)
    for problem in problems:
        print(problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
