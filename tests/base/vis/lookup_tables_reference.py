"""Writes each colour map's table as float32 RGB rows (<name>.f32) into the
folder given, interpolated with NumPy from the maps' control points."""
import sys
from pathlib import Path

import numpy as np


def build(points, step):
    points = np.asarray(points, dtype=np.float32)
    n = len(points)
    step = np.float32(step)
    size = int((n - 1) * step + 1)
    i = np.arange(size, dtype=np.float32)
    lower = np.floor(i / step).astype(np.int64)
    upper = lower + 1
    d_lower = np.abs(i - step * lower.astype(np.float32))
    d_upper = np.abs(i - step * upper.astype(np.float32))
    k = np.minimum(upper, n - 1)
    return ((d_lower[:, None] * points[k] + d_upper[:, None] * points[lower])
            / (d_lower + d_upper)[:, None]).astype(np.float32)


def copper():
    g = np.arange(64) / 63.0
    return np.stack([np.minimum(1, 1.25 * g), np.minimum(1, 0.7812 * g), np.minimum(1, 0.4975 * g)], axis=1)


def pink():
    k = np.arange(64)
    g = k / 63.0
    hot_red = np.minimum(1.0, (k + 1) / 24.0)
    hot_green = np.where(k < 24, 0.0, np.where(k < 48, (k - 23) / 24.0, 1.0))
    hot_blue = np.where(k < 48, 0.0, (k - 47) / 16.0)
    return np.stack([np.sqrt((2 * g + h) / 3) for h in (hot_red, hot_green, hot_blue)], axis=1)


MAPS = {
    "Jet": ([(0, 0, 0.5), (0, 0, 1), (0, 0.5, 1), (0, 1, 1), (0.5, 1, 0.5), (1, 1, 0), (1, 0.5, 0), (1, 0, 0),
             (0.5, 0, 0)], 32),
    "Grey": ([(0, 0, 0), (1, 1, 1)], 256),
    "Copper": (copper(), 4),
    "Gssi3": ([(0, 0, 0.4), (1, 1, 1), (0.4, 0, 0)], 128),
    "InvGrey": ([(1, 1, 1), (0, 0, 0)], 256),
    "Hot": ([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 1)], 85),
    "Hsv": ([(1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 0, 0)], 42),
    "Pink": (pink(), 4),
    "Bone": ([(0, 0, 0), (0.3194, 0.3194, 0.4444), (0.6528, 0.7778, 0.7778), (1, 1, 1)], 85),
}

if __name__ == "__main__":
    folder = Path(sys.argv[1])
    assert abs(pink()[0, 0] - 0.117851) < 1e-6
    for name, (points, step) in MAPS.items():
        build(points, step).tofile(folder / f"{name}.f32")
