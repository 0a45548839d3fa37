"""Bounds of a ground-truth bar and its tolerance boxes, computed from the
published geometry with NumPy: a tube of the bar's radius around the line
between the end points, and a box 2h deep, 2w sin(a) wide and L + 2u long,
turned into the bar's direction. Points are placed in scene order
(depth, x, y).

Arguments: x1 y1 z1 x2 y2 z2 diameter wx wz (millimetres). Prints three
lines, bar, tolerance and widened tolerance: six numbers each
(xmin xmax ymin ymax zmin zmax), or "none" where there is no geometry."""
import sys

import numpy as np

f32 = np.float32
x1, y1, z1, x2, y2, z2, d, wx, wz = (f32(v) for v in sys.argv[1:])


def scene(x, y, z):
    return np.array([z, x, y], dtype=np.float64)


def tube_bounds():
    p, q = scene(x1, y1, z1), scene(x2, y2, z2)
    u = (q - p) / np.linalg.norm(q - p)
    reach = f32(d) / 2 * np.sqrt(np.clip(1 - u * u, 0, 1))
    low, high = np.minimum(p, q) - reach, np.maximum(p, q) + reach
    return np.ravel(np.column_stack([low, high]))


def rotation_about_depth(degrees):
    r = np.radians(np.float64(degrees))
    c, s = np.cos(r), np.sin(r)
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]])


def translation(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m


def box_bounds(w, h):
    if z1 != z2:
        return None
    dx, dy = f32(x2 - x1), f32(y2 - y1)
    a = f32(np.arctan(dy / dx)) if dx != 0 else f32(1.5707964)
    deg = f32(a * f32(180) / f32(3.1415927))
    t = f32(w * np.sin(a))
    u = f32(0) if deg == 90 else f32(w * np.cos(a))
    length = f32(np.sqrt(dx * dx + dy * dy))
    sizes = np.abs([2 * h, 2 * t, length + 2 * u]).astype(np.float64)
    centre = np.array([z1, x1, y1 + (length + 2 * u) / 2], dtype=np.float64)
    corners = np.array([[i, j, k] for i in (-0.5, 0.5) for j in (-0.5, 0.5) for k in (-0.5, 0.5)])
    points = np.c_[centre + corners * sizes, np.ones(8)]
    move = (translation([0, x1 - u * np.cos(a), y1 - u * np.sin(a)]) @ rotation_about_depth(deg - 90)
            @ translation([0, -x1, -y1]))
    placed = (move @ points.T).T[:, :3]
    return np.ravel(np.column_stack([placed.min(axis=0), placed.max(axis=0)]))


for bounds in (tube_bounds(), box_bounds(2 * wx, 2 * wz), box_bounds(2 * wx + d, 2 * wz + d)):
    print("none" if bounds is None else " ".join(f"{v:.6f}" for v in bounds))
