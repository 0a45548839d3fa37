"""Recomputes a marker label's ring and disc from the bounds that Python's vtk
module gives for its text: r1 = R / 2 + 0.25, r2 = r1 + 0.125 with R the
text's larger side, 64 segments of pi / 32 (pi as 3.14159265), points in the
order centre, then p, q, P, Q per segment. Reads what the C++ label built:
lines "TEXT t", "POINT x y z" and "RING a b c" / "DISC a b c" triangles."""
import sys

import numpy
import vtk


def expected(text):
    source = vtk.vtkVectorText()
    source.SetText(text)
    source.Update()
    b = source.GetOutput().GetBounds()
    big = max(abs(b[1] - b[0]), abs(b[3] - b[2]))
    r1 = big / 2 + 0.25
    r2 = r1 + 0.125
    k = numpy.arange(64)
    a0 = k * 3.14159265 / 32
    a1 = (k + 1) * 3.14159265 / 32
    quad = numpy.stack([numpy.stack([r * numpy.cos(a), r * numpy.sin(a), 0 * a], axis=1)
                        for r, a in ((r1, a0), (r1, a1), (r2, a0), (r2, a1))], axis=1)
    points = numpy.vstack([numpy.zeros((1, 3)), quad.reshape(-1, 3)])
    base = 1 + 4 * k
    ring = numpy.concatenate([numpy.stack([base, base + 2, base + 3], 1), numpy.stack([base, base + 3, base + 1], 1)])
    disc = numpy.stack([0 * k, base, base + 1], 1)
    return points, ring, disc, r2 - r1


labels = {}
for line in open(sys.argv[1]):
    word, *rest = line.split()
    if word == "TEXT":
        current = labels.setdefault(rest[0], {"POINT": [], "RING": [], "DISC": []})
    else:
        current[word].append([float(v) for v in rest])

assert sorted(labels) == ["12", "7"], labels.keys()
for text, built in labels.items():
    points, ring, disc, width = expected(text)
    assert numpy.allclose(numpy.array(built["POINT"]), points, atol=1e-6), text
    got_ring = numpy.array(built["RING"], dtype=int)
    assert sorted(map(tuple, got_ring)) == sorted(map(tuple, ring)), text
    assert sorted(map(tuple, numpy.array(built["DISC"], dtype=int))) == sorted(map(tuple, disc)), text
    assert abs(width * 24 - 3.0) < 1e-12
r7 = numpy.linalg.norm(numpy.array(labels["7"]["POINT"])[1])
r12 = numpy.linalg.norm(numpy.array(labels["12"]["POINT"])[1])
assert r12 > r7, (r7, r12)
print("ok")
