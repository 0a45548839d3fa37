"""kd-tool open --snapshot and --preview on a generated scan: two snapshots in
a row get distinct names that h5py finds in the file, and the preview that we
put into the file (made by ImageMagick) comes back as a BMP of its edge."""
import json
import os
import subprocess
import sys
import tempfile
import time

import h5py
import numpy

kd_tool, make_zscan = sys.argv[1], sys.argv[2]


def identify(path):
    return subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, check=True,
                          text=True).stdout.split()


with tempfile.TemporaryDirectory() as folder:
    scan = os.path.join(folder, "scan.zscan")
    subprocess.run([sys.executable, make_zscan, "scan", scan, "--kind", "4x4", "--ascans", "60"], check=True)
    bmp = subprocess.run(["convert", "-size", "96x96", "xc:#3060c0", "bmp3:-"], capture_output=True,
                         check=True).stdout
    with h5py.File(scan, "r+") as f:
        del f["Images/96x96"]
        f["Images"].create_dataset("96x96", data=numpy.frombuffer(bmp, dtype=numpy.uint8))

    names = []
    for _ in range(2):
        run = subprocess.run([kd_tool, "open", scan, "--snapshot"], capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        assert json.loads(run.stdout)["snapshot"] >= 0, run.stdout
        # A snapshot is named by the second it was taken in: the next one
        # comes in a later second, as a user's next one does.
        taken = int(time.time())
        while int(time.time()) == taken:
            time.sleep(0.02)
    with h5py.File(scan, "r") as f:
        names = sorted(f["UserSettings/Snapshots"])
    assert len(names) == 2 and names[0] != names[1], names

    out = os.path.join(folder, "preview.bmp")
    run = subprocess.run([kd_tool, "open", scan, "--read-only", "--preview", out, "--edge", "96"],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    kind, width, height = identify(out)
    assert kind.startswith("BMP") and (width, height) == ("96", "96"), (kind, width, height)

    run = subprocess.run([kd_tool, "open", scan, "--read-only", "--preview", out, "--edge", "64"],
                         capture_output=True, text=True)
    assert run.returncode == 1, "a missing preview is an error"
    run = subprocess.run([kd_tool, "open", scan, "--read-only", "--snapshot"], capture_output=True, text=True)
    assert run.returncode != 0, "a read-only scan takes no snapshot"
print("ok")
