"""Greys a region of an unsigned-char RGBA image with NumPy.

The folder holds region.json ({"shape": [z, y, x], "extent": [x0, x1, y0, y1,
z0, z1], "factor": f}, the extent already inside the image) and image.u8;
writes expected.u8."""
import json
import sys
from pathlib import Path

import numpy as np

folder = Path(sys.argv[1])
meta = json.loads((folder / "region.json").read_text())
image = np.fromfile(folder / "image.u8", np.uint8).reshape(*meta["shape"], 4)
x0, x1, y0, y1, z0, z1 = meta["extent"]
factor = meta["factor"]
region = image[z0:z1 + 1, y0:y1 + 1, x0:x1 + 1].astype(np.float64)
luma = 0.299 * region[..., 0] + 0.587 * region[..., 1] + 0.114 * region[..., 2]
grey = np.trunc((1 - factor) * luma + factor * 256).astype(np.uint8)
for c in range(3):
    image[z0:z1 + 1, y0:y1 + 1, x0:x1 + 1, c] = grey
image.tofile(folder / "expected.u8")
