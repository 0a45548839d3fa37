"""Recomputes the cover statistics of quick-scan lines in NumPy float32.

Writes random lines (and a few hand-picked edge cases) for line_statistics_dump,
which computes the 432-byte statistics block of each, and recomputes every
block here from the same entries with single-precision sums.

The recomputation follows the library step by step (rounding into classes,
overlay shift, float32 sums), so it pins today's numbers and catches slips,
not a wrong reading of what the statistics mean. The check that does not rest
on the code is LineResultsTest's three-bar case, computed by hand.
"""
import struct
import subprocess
import sys

import numpy as np

ENTRY = np.dtype([("position", "<f4"), ("cover", "<f4"), ("code", "u1"), ("state", "u1"),
                  ("flag", "u1"), ("reserved", "u1", 5)])
BLOCK = np.dtype([("start", "<f4"), ("end", "<f4"), ("cutoff", "u1"), ("overlay", "u1"),
                  ("state_flag", "u1"), ("flag_flag", "u1"), ("smallest", "<u4"), ("largest", "<u4"),
                  ("mean", "<i4"), ("deviation", "<i4"), ("count", "<u4"), ("counters", "<u4", 100)])
assert ENTRY.itemsize == 16 and BLOCK.itemsize == 432
f32 = np.float32
rng = np.random.default_rng(163)


def make_entries(n, low, high):
    entries = np.zeros(n, ENTRY)
    entries["position"] = rng.uniform(0, 600, n).astype(f32)
    entries["cover"] = rng.uniform(low, high, n).astype(f32)
    entries["state"] = rng.choice([1, 2, 3, 4], n, p=[0.1, 0.1, 0.4, 0.4])
    entries["flag"] = rng.choice([0, 1, 2], n, p=[0.1, 0.45, 0.45])
    return entries


def expected(cutoff, overlay, x0, x1, entries):
    block = np.zeros((), BLOCK)
    x0, x1 = f32(x0), f32(x1)
    if x0 > x1:
        x0, x1 = x1, x0
    ranged = not (f32(x1 - x0) < f32(0.01))
    if ranged:
        block["start"], block["end"] = x0, x1
    cutoff = cutoff or 100
    overlay = overlay if overlay <= 120 else 0
    o = overlay // 10
    block["cutoff"], block["overlay"] = cutoff, overlay
    covers = entries["cover"]
    keep = np.isfinite(covers) & (np.trunc(covers) < f32(cutoff + o))
    if ranged:
        keep &= (x0 < entries["position"]) & (entries["position"] <= x1)
    kept = entries[keep]
    n = len(kept)
    block["count"] = n
    if n == 0:
        return block
    u = np.floor(kept["cover"] + f32(0.5)).astype(f32)
    classes = np.where(np.trunc(u) <= o, 0, np.trunc(u) - o).astype(np.int64)
    block["counters"] = np.bincount(classes[classes < 100], minlength=100)[:100]
    block["state_flag"] = 1 if (kept["state"] == 1).any() else 2
    block["flag_flag"] = 0 if (kept["flag"] == 0).any() else 2
    block["smallest"] = min(classes.min(), cutoff + o + 1)
    block["largest"] = classes.max()
    # Sums in float32, in list order.
    s1 = s2 = sq = f32(0)
    for value in u:
        s1 = f32(s1 + value)
        s2 = f32(s2 + f32(value - f32(o)))
        sq = f32(sq + f32(value * value))
    count = f32(n)
    if s2 > 0:
        block["mean"] = int(np.trunc(f32(s2 / count)))
    else:
        block["smallest"] = 0
    if n > 1:
        spread = f32(abs(f32(f32(count * sq) - f32(s1 * s1))) / f32(count * f32(count - f32(1))))
        block["deviation"] = int(np.trunc(f32(np.sqrt(spread) + f32(0.5))))
    return block


def main():
    cases = [(100, 0, 0.0, 0.0, make_entries(0, 0, 1))]
    edge = np.zeros(3, ENTRY)
    edge["cover"] = [99.7, 100.2, 0.49]
    edge["flag"] = 1
    cases.append((0, 200, 0.0, 0.0, edge))
    for i in range(300):
        n = int(rng.integers(1, 400))
        cutoff = int(rng.choice([0, 30, 60, 100, 150, 255]))
        overlay = int(rng.choice([0, 5, 25, 60, 120, 121, 250]))
        x0, x1 = (0.0, 0.0) if i % 3 == 0 else tuple(rng.uniform(0, 600, 2))
        cases.append((cutoff, overlay, x0, x1, make_entries(n, -5.0, 180.0)))
    data = bytearray(struct.pack("<I", len(cases)))
    for cutoff, overlay, x0, x1, entries in cases:
        data += struct.pack("<BBffI", cutoff, overlay, x0, x1, len(entries)) + entries.tobytes()
    run = subprocess.run([sys.argv[1]], input=bytes(data), capture_output=True, check=True)
    blocks = np.frombuffer(run.stdout, BLOCK)
    assert len(blocks) == len(cases), f"{len(blocks)} blocks for {len(cases)} cases"
    failures = 0
    for i, (case, block) in enumerate(zip(cases, blocks)):
        want = expected(*case)
        for field in BLOCK.names:
            if not np.array_equal(block[field], want[field]):
                failures += 1
                print(f"case {i}: {field} is {block[field]}, NumPy gives {want[field]}")
    if failures:
        sys.exit(1)
    print(f"{len(cases)} line statistics agree with NumPy")


if __name__ == "__main__":
    main()
