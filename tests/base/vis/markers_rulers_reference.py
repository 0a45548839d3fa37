"""Recomputes the markers and rulers of the scene from their drawing rules.

The folder holds cases.json: {name: {"object", "params", "dump"}}, the dump
being what the program built (parts with colour, line width, points, line
cells and polygons; labels with text, position and shaping matrix). Line
cells are compared as sets of segments and polygons as sets of triangles, so
the order of points is free; the glyph shapes and the calibration marker are
compared point by point and cell by cell. Coordinates must agree to 1e-9.
Prints every difference and exits with 1 when there is one."""
import json
import math
import sys
from pathlib import Path

TOL = 1e-9
MAX_TICKS = 100000
GREY = 180 / 255
MM_PER_INCH = 25.4
MM_PER_FOOT = 12 * 25.4

# Dash geometry: marker distances alternate equal pieces; the depth axis has
# equal dashes and gaps; the top-view grid three on and one off.
DISTANCE_DASH = 4.0
AXIS_DASH = 2.0
GRID_DASH, GRID_GAP = 3.0, 1.0


# ---------------------------------------------------------------- geometry


class Part:
    """One line actor: segments, triangles, width and colour."""

    def __init__(self, width=1.0, color=(GREY, GREY, GREY)):
        self.segments, self.triangles = [], []
        self.width, self.color = width, color

    def line(self, a, b):
        self.segments.append((tuple(a), tuple(b)))

    def polyline(self, corners, closed):
        pts = list(corners) + ([corners[0]] if closed else [])
        for a, b in zip(pts, pts[1:]):
            self.line(a, b)

    def triangle(self, a, b, c):
        self.triangles.append((tuple(a), tuple(b), tuple(c)))

    def dashes(self, a, b, on, off, phase=0.0):
        length = math.dist(a, b)
        t = phase
        while t < length:
            end = min(t + on, length)
            self.line(lerp(a, b, t / length), lerp(a, b, end / length))
            t += on + off


class Label:
    def __init__(self, text, position, matrix, color=(GREY, GREY, GREY)):
        self.text, self.position, self.matrix, self.color = text, position, matrix, color


def lerp(a, b, u):
    return tuple(a[i] + (b[i] - a[i]) * u for i in range(3))


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def rotation(degrees, axis):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    m = [[1.0 if r == c_ else 0.0 for c_ in range(4)] for r in range(4)]
    i, j = [(1, 2), (2, 0), (0, 1)][axis]
    m[i][i], m[i][j], m[j][i], m[j][j] = c, -s, s, c
    return m


def scaling(k):
    return [[k if r == c and r < 3 else (1.0 if r == c else 0.0) for c in range(4)] for r in range(4)]


def shaping(scale, *rotations):
    """Rotations in the order given, applied after the uniform scale."""
    m = scaling(1.0)
    for degrees, axis in rotations:
        m = matmul(m, rotation(degrees, axis))
    return matmul(m, scaling(scale))


def run(first, step, last, include_last, first_index=0):
    """first + k * step while not past last (or, without include_last, not reaching it)."""
    values, k = [], first_index
    while len(values) < MAX_TICKS:
        v = first + k * step
        inside = (v <= last if include_last else v < last) if step > 0 else (v >= last if include_last else v > last)
        if not inside:
            break
        values.append(v)
        k += 1
    return values


def near_multiple(v, interval):
    r = math.fmod(abs(v), interval)
    return min(abs(r), abs(r - interval)) < 0.1


def fixed(value, decimals):
    return f"{value:.{decimals}f}"


# ---------------------------------------------------------------- markers


def circle(centre_y, centre_z, radius, corners, first):
    points = [(0.0, centre_y + radius * math.cos(math.radians(360 * i / corners)),
               centre_z + radius * math.sin(math.radians(360 * i / corners))) for i in range(corners)]
    cells = [[first + i, first + (i + 1) % corners] for i in range(corners)]
    return points, cells


def drillhole_glyph():
    points = [(0.0, -20.0, 0.0), (0.0, 20.0, 0.0), (0.0, 0.0, -20.0), (0.0, 0.0, 20.0)]
    ring, ring_cells = circle(0, 0, 12, 36, 4)
    return points + ring, [[0, 1], [2, 3]] + ring_cells


def annotation_glyph():
    ends = [(-15, 0), (-3.75, 0), (0, -15), (0, -3.75), (15, 0), (3.75, 0), (0, 15), (0, 3.75)]
    points = [(0.0, float(y), float(z)) for y, z in ends]
    ring, ring_cells = circle(0, 0, 15, 36, 8)
    return points + ring, [[0, 1], [2, 3], [4, 5], [6, 7]] + ring_cells


def calibration(y, z):
    x = -1600.0
    points = [(x, y - 20, z), (x, y + 20, z), (x, y, z - 20), (x, y, z + 20),
              (x, y - 30, z), (x, y + 30, z), (x, y, z - 30), (x, y, z + 30)]
    points += [(x, y + 12 * math.cos(math.radians(30 * i)), z + 12 * math.sin(math.radians(30 * i)))
               for i in range(12)]
    cells = [[0, 1], [2, 3], [4, 7], [7, 5], [5, 6], [6, 4]] + [[8 + i, 8 + (i + 1) % 12] for i in range(12)]
    return points, cells


def glyphs(shape, positions, color):
    """One copy of the glyph at each position, unscaled and unrotated."""
    points, cells = shape
    part = Part(2.0, color)
    for p in positions:
        moved = [tuple(p[i] + q[i] for i in range(3)) for q in points]
        for a, b in cells:
            part.line(moved[a], moved[b])
    return [part]


def distances(points, color):
    coloured, black = Part(1.0, color), Part(1.0, (0.0, 0.0, 0.0))
    for k in range(len(points) // 2):
        a, b = points[2 * k], points[2 * k + 1]
        # Even pieces in the marker colour, odd ones in black.
        coloured.dashes(a, b, DISTANCE_DASH, DISTANCE_DASH)
        black.dashes(a, b, DISTANCE_DASH, DISTANCE_DASH, DISTANCE_DASH)
    for i, (x, y, z) in enumerate(points):
        s = 15 if i % 2 == 0 else -15
        coloured.triangle((x - 1, y, z), (x - 1, y - 10, z + s), (x - 1, y + 10, z + s))
    return [coloured, black]


# ---------------------------------------------------------------- depth rulers

DEPTH_UNITS = {  # {label interval, major length, tick step, minor length}
    "vertical": ((100, 30, 50, 16), (101.6, 30, 50.8, 16)),
    "horizontal": ((100, 30, 50, 16), (101.6, 30, 50.8, 16)),
    "depth": ((50, 30, 10, 16), (50.8, 30, 12.7, 16)),
    "quickdepth": ((50, 30, 10, 20), (50.8, 30, 12.7, 20)),
}


def depth_ruler(ruler, inch, end, label_size):
    interval, major, step, minor = DEPTH_UNITS[ruler][1 if inch else 0]
    start, y, z = 0.0, 0.0, 0.0
    ticks = run(start, step, end, True)

    def length(v):
        return major if near_multiple(v, interval) else minor

    def labels(scale, where):
        out = []
        for w in run(start, interval, end, True):
            text = ("in." if inch else "mm") if w == start else fixed(w / MM_PER_INCH if inch else w, 0)
            out.append(Label(text, where(w), shaping(scale, (90, 2))))
        return out

    parts = []
    if ruler == "vertical":
        part = Part(2.0)
        for v in ticks:
            part.line((v, y, z), (v, y, z + length(v)))
        parts.append(part)
    elif ruler == "horizontal":
        part = Part(2.0)
        for v in ticks:
            part.line((v, y, z), (v, y + length(v), z))
        parts.append(part)
        parts += labels(label_size, lambda w: (w + label_size / 2, y + 1.2 * major, z))
    elif ruler == "depth":
        axis = Part(2.0)
        axis.dashes((start, y, z), (end, y, z), AXIS_DASH, AXIS_DASH)
        part = Part(2.0)
        for v in ticks:
            part.line((v, y - length(v) / 2, z), (v, y + length(v) / 2, z))
        parts += [axis, part]
        parts += labels(20, lambda w: (w + 10, y + 0.6 * major, z))
    else:
        part = Part(1.0)
        for v in ticks:
            part.line((v, y - length(v), z), (v, y, z))
        parts.append(part)
        parts += labels(15, lambda w: (w + (15 if w == start else 7.5), y + 0.1 * major, z))
    return parts


# ---------------------------------------------------------------- length rulers


def quick_scan_length(length, inch):
    u = ((MM_PER_FOOT, 50, MM_PER_FOOT / 2, 30, 25.4, 25, 12.7, 20, MM_PER_FOOT / 2, 30, 25) if inch
         else (500, 50, 100, 30, 50, 25, 10, 20, 50, 30, 25))
    x0, start, z = 50.0, 0.0, 0.0
    end = start + length
    direction = -1 if end < start else 1
    rails = Part(2.0)
    rails.line((x0, start, z), (x0, end, z))
    rails.line((x0 - u[3], start, z), (x0 - u[3], end, z))
    parts = [rails]
    for step, interval, long_, short, width in ((u[2], u[0], u[1], u[3], 2.0), (u[6], u[4], u[3], u[7], 1.0)):
        ticks = Part(width)
        for v in run(start, direction * step, end, True):
            ticks.line((x0, v, z), (x0 - (long_ if near_multiple(v, interval) else short), v, z))
        parts.append(ticks)
    band, block = Part(1.0), u[8]
    blocks, k = [], 1
    if end > start:
        while k * block <= end:
            blocks.append((k * block, min((k + 1) * block, end)))
            k += 2
    else:
        while -k * block >= end:
            blocks.append((-k * block, -(k - 1) * block))
            k += 2
    for a, b in blocks:
        p1, p2, p3, p4 = (x0 - u[9], a, z), (x0 - u[10], a, z), (x0 - u[9], b, z), (x0 - u[10], b, z)
        band.triangle(p1, p2, p3)
        band.triangle(p2, p3, p4)
    parts.append(band)
    for w in run(start, direction * u[0], end, True):
        text = f"{fixed(w / MM_PER_FOOT, 0)} ft" if inch else f"{fixed(w * 0.001, 1)} m"
        parts.append(Label(text, (x0 - u[3] - 5, w, z), shaping(15, (90, 2))))
    return parts


LEGEND = [
    [(-65, -40), (-55, -40), (-55, 20), (-45, 20), (-60, 40), (-75, 20), (-65, 20)],
    [(-40, -65), (-40, -55), (20, -55), (20, -45), (40, -60), (20, -75), (20, -65)],
    [(-60, 80), (-50, 60), (-40, 60), (-55, 90), (-55, 120), (-65, 120), (-65, 90), (-80, 60), (-70, 60)],
    [(80, -70), (90, -90), (100, -90), (85, -60), (100, -30), (90, -30), (80, -50), (70, -30), (60, -30),
     (75, -60), (60, -90), (70, -90)],
]


# The grid labels' backings: margin around the text as a share of the label
# size, and how far behind the text (along x) they lie.
LABEL_PAD = 0.15
LABEL_BACKING_BEHIND = 0.5


def backing(label, pad):
    """The filled box behind a label in a plane of constant x, from the
    bounds of VTK's own vector-text outline shaped by the label's matrix (its
    points stored in single precision, as the text filter keeps them)."""
    import numpy
    import vtk
    source = vtk.vtkVectorText()
    source.SetText(label.text)
    source.Update()
    points = source.GetOutput().GetPoints()
    corners = []
    for i in range(points.GetNumberOfPoints()):
        p = list(points.GetPoint(i)) + [1.0]
        shaped = [sum(label.matrix[r][k] * p[k] for k in range(4)) for r in range(3)]
        corners.append([float(numpy.float32(c)) + label.position[r] for r, c in enumerate(shaped)])
    lo = [min(c[r] for c in corners) for r in range(3)]
    hi = [max(c[r] for c in corners) for r in range(3)]
    x, y0, y1, z0, z1 = lo[0] + LABEL_BACKING_BEHIND, lo[1] - pad, hi[1] + pad, lo[2] - pad, hi[2] + pad
    part = Part(1.0, (0.0, 0.0, 0.0))
    part.backing = True
    part.triangle((x, y0, z0), (x, y1, z0), (x, y1, z1))
    part.triangle((x, y0, z0), (x, y1, z1), (x, y0, z1))
    return part


def backing_colour(color):
    """Black behind a light label, white behind a dark one."""
    return (0.0,) * 3 if 0.299 * color[0] + 0.587 * color[1] + 0.114 * color[2] > 128 / 255 else (1.0,) * 3


def top_view(n, length, inch):
    x, y0, z0 = -1.0, 0.0, 0.0
    s, f = (120.0, 15.0) if n == 1 else (150.0, 0.0)
    t = MM_PER_FOOT if inch else 500.0
    down = -1 if length < 0 else 1

    def grid(part, i, draw):
        draw(part, (x, y0 + i * s, z0 + f), (x, y0 + i * s, z0 + f + n * s))
        draw(part, (x, y0, z0 + f + i * s), (x, y0 + n * s, z0 + f + i * s))

    solid = Part.line

    def dashed(part, a, b):
        part.dashes(a, b, GRID_DASH, GRID_GAP)

    frame = Part(2.0)
    if n == 1:
        frame.polyline([(x, y0, z0 + f), (x, y0, z0 + f + s), (x, y0 + length, z0 + f + s),
                        (x, y0 + length, z0 + f)], True)
    else:
        for i in range(0, n + 1, 4):
            grid(frame, i, solid)
        for shape in LEGEND:
            frame.polyline([(x, a, b) for a, b in shape], True)
    r, sign = s / 4, (-1 if n == 1 and length < 0 else 1)
    frame.polyline([(x, y0 + sign * r * math.cos(math.radians(6 * i)), z0 + f + r * math.sin(math.radians(6 * i)))
                    for i in range(16)], False)
    parts = [frame]

    lines = Part(1.0)
    if n == 1:
        for y in run(y0, down * t, y0 + length, True):
            dashed(lines, (x, y, z0 + f), (x, y, z0 + f + s))
    else:
        for i in range(n):
            if i % 4:
                grid(lines, i, dashed)
    parts.append(lines)

    m = 30.0 if n > 4 else 20.0
    brackets = Part(1.0)
    if n == 1:
        for y in run(y0, down * t, y0 + length, True, 1):
            brackets.polyline([(x, y, z0 + f + 2 * m), (x, y + 5 * m, z0 + f + 2 * m), (x, y + 5 * m, z0 + f)], False)
    else:
        q = 1 if n < 5 else 2
        for c in range(q, n, q):
            brackets.polyline([(x, y0 + c * s, z0 + f + 2 * m), (x, y0 + c * s + 4 * m, z0 + f + 2 * m),
                               (x, y0 + c * s + 4 * m, z0 + f)], False)
            brackets.polyline([(x, y0, z0 + f + c * s + 2 * m), (x, y0 + 4 * m, z0 + f + c * s + 2 * m),
                               (x, y0 + 4 * m, z0 + f + c * s)], False)
    parts.append(brackets)

    far = y0 + length if n == 1 else y0 + n * s
    u = t if n == 1 else (s if n <= 4 else 2 * s)
    matrix = shaping(m, (90, 2), (270, 0))
    for v in run(y0, (-u if far < y0 else u), far, False, 1):
        if n == 1:
            text = f"{fixed(v / MM_PER_FOOT, 0)} ft" if inch else f"{fixed(v * 0.001, 1)} m"
        else:
            text = f"{fixed(v / MM_PER_INCH, 1)} " if inch else f"{fixed(v, 0)} "
        labels = [Label(text, (x, v + 0.3 * m, z0 + f + 1.5 * m), matrix)]
        if n > 1:
            labels.append(Label(text, (x, y0 + 0.3 * m, z0 + f + (v - y0) + 1.5 * m), matrix))
        for label in labels:
            parts += [label, backing(label, LABEL_PAD * m)]
    return parts


# ---------------------------------------------------------------- comparison


def close(a, b):
    return len(a) == len(b) and all(abs(p - q) <= TOL for p, q in zip(a, b))


def key(point):
    return tuple(round(c, 6) + 0.0 for c in point)


def canonical_segments(segments):
    return sorted((tuple(sorted((tuple(a), tuple(b)), key=key)) for a, b in segments),
                  key=lambda s: (key(s[0]), key(s[1])))


def canonical_triangles(triangles):
    return sorted((tuple(sorted(map(tuple, t), key=key)) for t in triangles), key=lambda t: tuple(map(key, t)))


def dumped_geometry(dump):
    points = dump["points"]
    segments = [(points[c[i]], points[c[i + 1]]) for c in dump["lines"] for i in range(len(c) - 1)]
    triangles = [[points[i] for i in c] for c in dump["polys"]]
    return segments, triangles


def same_shapes(name, expected, got, what, canonical, errors):
    e, g = canonical(expected), canonical(got)
    if len(e) != len(g):
        errors.append(f"{name}: {len(g)} {what}, expected {len(e)}")
        return
    for a, b in zip(e, g):
        if not all(close(p, q) for p, q in zip(a, b)):
            errors.append(f"{name}: {what[:-1]} {b}, expected {a}")
            return


def compare_parts(name, expected, dumped, errors):
    if len(expected) != len(dumped):
        errors.append(f"{name}: {len(dumped)} parts, expected {len(expected)}")
        return
    for index, (e, d) in enumerate(zip(expected, dumped)):
        where = f"{name} part {index}"
        if not close(e.color, d["color"]):
            errors.append(f"{where}: colour {d['color']}, expected {e.color}")
        if isinstance(e, Label):
            if d.get("text") != e.text:
                errors.append(f"{where}: text {d.get('text')!r}, expected {e.text!r}")
            if not close(e.position, d.get("position", [])):
                errors.append(f"{where}: position {d.get('position')}, expected {e.position}")
            if not close([c for row in e.matrix for c in row], d.get("matrix", [])):
                errors.append(f"{where}: shaping {d.get('matrix')}, expected {e.matrix}")
            continue
        if "points" not in d:
            errors.append(f"{where}: a label, expected lines")
            continue
        if abs(d["width"] - e.width) > TOL:
            errors.append(f"{where}: line width {d['width']}, expected {e.width}")
        segments, triangles = dumped_geometry(d)
        same_shapes(where, e.segments, segments, "segments", canonical_segments, errors)
        same_shapes(where, e.triangles, triangles, "triangles", canonical_triangles, errors)


def compare_exact(name, expected, dump, errors):
    points, cells = expected
    if not (len(points) == len(dump["points"]) and all(close(p, q) for p, q in zip(points, dump["points"]))):
        errors.append(f"{name}: points {dump['points']}, expected {points}")
    if cells != dump["lines"] or dump["polys"]:
        errors.append(f"{name}: cells {dump['lines']} / {dump['polys']}, expected {cells}")


def expected_parts(obj, p):
    if obj in ("drillhole", "annotation"):
        shape = drillhole_glyph() if obj == "drillhole" else annotation_glyph()
        color = (1.0, 1.0, 0.0) if obj == "drillhole" else (1.0, 0.0, 1.0)
        return glyphs(shape, p["positions"], color)
    if obj == "distance":
        return distances(p["points"], tuple(c / 255 for c in p["color"]))
    if obj == "depth":
        return depth_ruler(p["ruler"], p["inch"], p["end"], p.get("labelSize", 30))
    if obj == "length":
        return quick_scan_length(p["length"], p["inch"])
    if obj == "topview":
        return top_view(p["n"], p["length"], p["inch"])
    raise ValueError(f"unknown object {obj}")


def check(name, case, errors):
    obj, p, dump = case["object"], case["params"], case["dump"]
    if obj == "drillhole_glyph":
        compare_exact(name, drillhole_glyph(), dump, errors)
    elif obj == "annotation_glyph":
        compare_exact(name, annotation_glyph(), dump, errors)
    elif obj == "calibration":
        compare_exact(name, calibration(p["y"], p["z"]), dump, errors)
    elif obj == "major":
        expected = [near_multiple(v, p["interval"]) for v in p["values"]]
        if expected != dump:
            errors.append(f"{name}: {dump}, expected {expected}")
    else:
        parts = expected_parts(obj, p)
        if "color" in p and obj != "distance":
            color = tuple(c / 255 for c in p["color"])
            for part in parts:
                part.color = backing_colour(color) if getattr(part, "backing", False) else color
        compare_parts(name, parts, dump, errors)


def main():
    cases = json.loads((Path(sys.argv[1]) / "cases.json").read_text())
    errors = []
    for name, case in cases.items():
        check(name, case, errors)
    for e in errors:
        print(e)
    print(f"{len(cases)} cases, {len(errors)} differences")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
