"""Recomputes the combined top view of two direction slices with NumPy.

The folder holds meta.json (traces, B-scans, both origins, the spacing) and
the two slices as unsigned 16-bit rows: x.u16 (B-scans x traces: traces
along y, B-scans along z) and y.u16 (traces x B-scans: B-scans along y,
traces along z). Each slice is padded along its append axis (z for X, y for
Y) with n + 1 zeros before it, n = trunc((|origin difference| - 0.5) /
spacing), and with zeros after it up to the length of its other horizontal
axis; the two are combined by maximum. Writes top.u16 (z rows of y) and
origin.json, the component-wise minimum of both origins."""
import json
import math
import sys
from pathlib import Path

import numpy as np


def pad(slice_zy, axis, n, total):
    # The zero block after the slice: max(L, 1) - 1 samples, L being what the
    # slice falls short of the other axis' length once the n + 1 zeros lead.
    length = slice_zy.shape[axis]
    after = max(total - 1 - (length - 1) - n, 1) - 1
    shape_before = list(slice_zy.shape)
    shape_before[axis] = max(n + 1, 0)
    shape_after = list(slice_zy.shape)
    shape_after[axis] = after
    return np.concatenate([np.zeros(shape_before, np.uint16), slice_zy, np.zeros(shape_after, np.uint16)], axis=axis)


folder = Path(sys.argv[1])
meta = json.loads((folder / "meta.json").read_text())
traces, bscans = meta["traces"], meta["bscans"]
ox, oy, s = meta["originX"], meta["originY"], meta["spacing"]
x = np.fromfile(folder / "x.u16", np.uint16).reshape(bscans, traces)  # [z][y]
y = np.fromfile(folder / "y.u16", np.uint16).reshape(traces, bscans)  # [z][y]
n_x = math.trunc((abs(oy[2] - ox[2]) - 0.5) / s)
n_y = math.trunc((abs(ox[1] - oy[1]) - 0.5) / s)
top = np.maximum(pad(x, 0, n_x, traces), pad(y, 1, n_y, traces))
top.astype(np.uint16).tofile(folder / "top.u16")
(folder / "origin.json").write_text(json.dumps([min(a, b) for a, b in zip(ox, oy)]))
(folder / "shape.json").write_text(json.dumps(list(top.shape)))
