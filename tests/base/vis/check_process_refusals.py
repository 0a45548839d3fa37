#!/usr/bin/python3
"""kd-tool process on scans the chain cannot work on: each run must exit 1
with its reason on standard error, and a scan refused before the chain writes
no volume. Scans come from make_zscan.py, changed with h5py."""
import json
import os
import subprocess
import sys
import tempfile

import h5py
import numpy as np

KD_TOOL, GENERATOR = sys.argv[1], sys.argv[2]
TRACKS = ("TX1RX1", "TX2RX1", "TX2RX2", "TX2RX3", "TX3RX3")


def scan(folder, name, samples=32, change=None):
    path = os.path.join(folder, name + ".zscan")
    subprocess.run([sys.executable, GENERATOR, "scan", path, "--kind", "quick", "--samples", str(samples),
                    "--ascans", "24"], check=True, stdout=subprocess.DEVNULL)
    if change:
        with h5py.File(path, "r+") as f:
            change(f)
    return path


def sample_time(value):
    def change(f):
        metadata = json.loads(f["Measuring/MetaData"][()])
        metadata["RawData"]["Attributes"]["SampleTimeActual"] = value
        del f["Measuring/MetaData"]
        f["Measuring/MetaData"] = np.bytes_(json.dumps(metadata))
    return change


def tracks_of_rank_one(f):
    sweep = f["Measuring/RawData/X/1"]
    for track in TRACKS:
        del sweep[track]
        sweep[track] = np.zeros(8, dtype="<i2")


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        config = os.path.join(folder, "kernel.cfg")
        with open(config, "w") as f:
            json.dump({"FkMigration": {"DepthSpectrumSizeExtension": 40}}, f)
        # The volumes are the program's: 24 A-scans aligned to 38.
        cases = [
            ("one sample per A-scan", scan(folder, "one_sample", samples=1), [],
             "The scan's volume of 1x38x5 samples is too small to process", False),
            ("a sample time of 1e-30 ps", scan(folder, "tiny_time", change=sample_time(1e-30)), [],
             "The scan's sample time of 1e-30 ps lies outside 1 to 1000 ps", False),
            ("a sample time of 1e30 ps", scan(folder, "huge_time", change=sample_time(1e30)), [],
             "The scan's sample time of 1e+30 ps lies outside 1 to 1000 ps", False),
            ("no samples at all", scan(folder, "no_samples", change=tracks_of_rank_one), [],
             "the scan holds no samples to process; nothing was written", False),
            ("a stage that fails", scan(folder, "failing_stage"), ["--config", config],
             "a processing stage failed", True),
        ]
        for behaviour, path, extra, reason, writes in cases:
            out = os.path.join(folder, os.path.basename(path) + ".out")
            run = subprocess.run([KD_TOOL, "process", path, out] + extra, capture_output=True, text=True)
            written = os.path.isdir(out) and bool(os.listdir(out))
            if run.returncode != 1:
                failures.append("%s: exit code %d" % (behaviour, run.returncode))
            if "kd-tool process: " + reason not in run.stderr:
                failures.append("%s: reason missing from %r" % (behaviour, run.stderr[-400:]))
            if written != writes:
                failures.append("%s: volumes %s" % (behaviour, "written" if written else "not written"))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
