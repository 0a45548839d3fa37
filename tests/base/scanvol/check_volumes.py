"""Checks the scan volumes against a NumPy model of the same sweeps.

Writes sweeps of a quick scan and of a 4x4 image scan (reversed sweeps,
missing and empty channels, different A-scan counts), lets scan_volume_dump
align, pad and build the volumes of every start point, then reshapes each
dumped volume and compares it with the volume built here from the same sweeps.

The alignment table (ALIGN_STEPS) is the library's own, copied, so this model
pins today's numbers rather than proves them. The checks that do not rest on
the code are ScanVolumeTest's hand-made cases: orientation per start point, a
reversed sweep's tracks the other way round, short tracks zero-filled.
"""
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

TRACK_ORDER = [8, 5, 4, 3, 0]
# (key, count, at end when the sweep runs forward), in alignment order.
ALIGN_STEPS = [(4, 14, False), (5, 7, False), (3, 7, False), (7, 7, False), (1, 7, False),
               (8, 14, True), (0, 14, True), (5, 7, True), (3, 7, True), (7, 7, True), (1, 7, True)]
rng = np.random.default_rng(6)


class Track:
    def __init__(self, data):
        self.data = data  # (A-scans, samples)
        self.first = 0
        self.valid = data.shape[0]


def make_sweep(keys, ascans, samples, reversed_):
    return {"reversed": reversed_,
            "channels": {k: Track(rng.integers(-30000, 30000, (ascans, samples), dtype=np.int16)) for k in keys}}


def write_sweeps(out, lists):
    for sweeps in lists:
        out += struct.pack("<i", len(sweeps))
        for sweep in sweeps:
            out += struct.pack("<ii", int(sweep["reversed"]), len(sweep["channels"]))
            for key, track in sweep["channels"].items():
                out += struct.pack("<iii", key, *track.data.shape)
                out += track.data.astype("<i2").tobytes()


def align_and_pad(lists):
    for sweeps in lists:
        for sweep in sweeps:
            for key, count, at_end in ALIGN_STEPS:
                track = sweep["channels"].get(key)
                if track is None or track.data.shape[0] == 0:
                    continue
                if at_end != sweep["reversed"]:
                    track.data = np.pad(track.data, ((0, count), (0, 0)))
                else:
                    track.data = np.pad(track.data, ((count, 0), (0, 0)))
                    track.first += count
    longest = max((s["channels"][0].data.shape[0] for l in lists for s in l if s["channels"]), default=0)
    for sweeps in lists:
        for sweep in sweeps:
            for track in sweep["channels"].values():
                if 0 < track.data.shape[0] < longest:
                    track.data = np.pad(track.data, ((0, longest - track.data.shape[0]), (0, 0)))


def build(sweeps, reverse_sweeps, flip_tracks, reverse_ascans):
    with_samples = [s for s in sweeps if any(t.data.size for t in s["channels"].values())]
    if not with_samples:
        return None
    s_count = with_samples[0]["channels"][8].data.shape[1]
    c_count = with_samples[0]["channels"][8].data.shape[0]
    slices, starts, lengths = [], [], []
    for sweep in (sweeps[::-1] if reverse_sweeps else sweeps):
        order = TRACK_ORDER if sweep["reversed"] == flip_tracks else TRACK_ORDER[::-1]
        for key in order:
            slab = np.zeros((c_count, s_count), dtype=np.int16)
            track = sweep["channels"].get(key)
            if track is None:
                starts.append(0)
                lengths.append(0)
            else:
                rows = track.data[:c_count, :s_count]
                slab[:rows.shape[0], :rows.shape[1]] = rows
                if reverse_ascans:
                    slab = slab[::-1]
                starts.append(c_count - track.valid - track.first if reverse_ascans else track.first)
                lengths.append(track.valid)
            slices.append(slab)
    return np.stack(slices), starts, lengths


def expected_volumes(kind, x, y, point):
    image = kind in (2, 3)
    vx = build(y if point in (6, 8) else x, point in (7, 8), point in (2, 4, 6, 7), point in (2, 4, 6, 7))
    if image:
        vy = build(x if point in (6, 8) else y, point in (6, 7), point in (5, 6), point in (7, 8))
    else:
        vy = build(y, False, False, False)
    return vx, vy


def read_volume(data, offset):
    (present,) = struct.unpack_from("<i", data, offset)
    offset += 4
    if not present:
        return None, offset
    dims = struct.unpack_from("<3i", data, offset)
    offset += 12
    z = dims[2]
    starts = list(struct.unpack_from(f"<{z}i", data, offset))
    lengths = list(struct.unpack_from(f"<{z}i", data, offset + 4 * z))
    offset += 8 * z
    count = dims[0] * dims[1] * dims[2]
    voxels = np.frombuffer(data, dtype="<i2", count=count, offset=offset)
    # x (sample) varies fastest, then y (A-scan), then z (track).
    return (voxels.reshape(dims[2], dims[1], dims[0]), starts, lengths), offset + 2 * count


def check(tool, name, kind, x, y):
    with tempfile.TemporaryDirectory() as folder:
        source, target = Path(folder) / "sweeps.bin", Path(folder) / "volumes.bin"
        out = bytearray()
        write_sweeps(out, [x, y])
        source.write_bytes(out)
        subprocess.run([tool, str(kind), str(source), str(target)], check=True)
        data = target.read_bytes()
    align_and_pad([x, y])
    offset, failures = 0, 0
    for point in range(1, 9):
        for direction, expected in zip("XY", expected_volumes(kind, x, y, point)):
            actual, offset = read_volume(data, offset)
            label = f"{name} start {point} volume {direction}"
            if (actual is None) != (expected is None):
                print(f"{label}: present {actual is not None}, expected {expected is not None}")
                failures += 1
            elif actual is not None and not (np.array_equal(actual[0], expected[0])
                                              and actual[1:] == expected[1:]):
                print(f"{label}: differs (shape {actual[0].shape} vs {expected[0].shape})")
                failures += 1
    assert offset == len(data), "trailing output"
    return failures


def main():
    tool = sys.argv[1]
    quick = [make_sweep([8, 5, 4, 3, 0], 40, 16, False)]
    image_x = [make_sweep([8, 5, 4, 3, 0], 30 + i, 12, i % 2 == 1) for i in range(4)]
    image_y = [make_sweep([8, 5, 4, 3, 0], 28 + 2 * i, 12, i == 2) for i in range(4)]
    del image_x[1]["channels"][5]  # a missing track gives a zero slice
    image_y[3] = {"reversed": False, "channels": {}}  # a sweep without channels
    nine = [make_sweep(range(9), 25, 10, i == 1) for i in range(4)]
    failures = check(tool, "quick scan", 1, quick, [])
    failures += check(tool, "4x4 image scan", 2, image_x, image_y)
    failures += check(tool, "nine-channel 4x4 image scan", 2, nine, [make_sweep(range(9), 27, 10, False)
                                                                   for _ in range(4)])
    print("volumes match" if failures == 0 else f"{failures} volumes differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
