"""Prints what a scan file holds of previews and snapshots, read with h5py and
ImageMagick's identify: one line "IMAGE name format width height" per preview
dataset and one line "SNAPSHOT name" per snapshot group, sorted."""
import subprocess
import sys

import h5py
import numpy

lines = []
with h5py.File(sys.argv[1], "r") as f:
    for name, dataset in f["Images"].items():
        data = numpy.asarray(dataset[()]).tobytes()
        run = subprocess.run(["identify", "-format", "%m %w %h", "-"], input=data, capture_output=True)
        found = run.stdout.decode().split() if run.returncode == 0 else []
        lines.append("IMAGE %s %s" % (name, " ".join(found) if len(found) == 3 else "unreadable"))
    if "Snapshots" in f["UserSettings"]:
        for name in f["UserSettings/Snapshots"]:
            lines.append("SNAPSHOT " + name)
print("\n".join(sorted(lines)))
