#!/usr/bin/env python3
"""Checks the built-in knowledge bases and the MT40 conversion with NumPy,
reading the 13720-byte MR50 layout by its offsets.

Usage: check_knowledge_base.py DUMP_TOOL GENERATOR GENERATED_SOURCE
"""
import filecmp
import math
import subprocess
import sys
import tempfile

import numpy as np

DIAMETERS = [6, 8, 10, 12, 14, 16, 20, 25, 28, 30, 36]
DEPTHS = [5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 115, 130, 150, 170]
TELLING_DEPTHS = [5, 30, 60, 170]
TELLING = {
    (0, 6): ([1278.65, 67.44, 7.6, 0.05], [31.04, 56.03, 80.57, 165.92]),
    (0, 36): ([3327.53, 220.36, 28.9, 0.24], [41.69, 67.7, 92.03, 180.21]),
    (3, 16): ([4669.56, 299.85, 32.17, 0.19], [40.18, 59.26, 81.16, 168.54]),
    (6, 6): ([1108.88, 66.38, 8.13, 0.04], [31.05, 56.24, 80.41, 168.38]),
}


def text(block, offset, size):
    return block[offset:offset + size].split(b"\0")[0].decode("latin-1")


def tables(block):
    a = np.frombuffer(block, dtype="<f4", count=7 * 240, offset=280).reshape(7, 12, 20)
    b = np.frombuffer(block, dtype="<f4", count=7 * 240, offset=7000).reshape(7, 12, 20)
    return a, b


def check_builtin(block, label):
    assert len(block) == 13720
    assert text(block, 0, 16) == "MR50:DIN-488" and text(block, 16, 16) == label, label
    assert block[32] == 11 and block[33] == 19 and block[34:38] == b"NONE" and block[38] == 0
    names = [text(block, 56 + 8 * j, 8) for j in range(11)]
    assert names == [f"{d}mm" for d in DIAMETERS], names
    assert np.frombuffer(block, "<f4", 12, 152).tolist() == DIAMETERS + [0]
    assert np.frombuffer(block, "<f4", 20, 200).tolist() == DEPTHS + [0]
    a, b = tables(block)
    used_a, used_b = a[:, :11, :19], b[:, :11, :19]
    assert (np.diff(used_a, axis=2) < 0).all(), f"{label}: A does not fall with depth in every column"
    assert (np.diff(used_b, axis=2) > 0).all(), f"{label}: B does not rise with depth in every column"
    assert (used_a > 0).all()
    assert not a[:, 11, :].any() and not a[:, :, 19].any() and not b[:, 11, :].any() and not b[:, :, 19].any()
    return a, b


def check_telling_rows(a, b):
    for (channel, diameter), (want_a, want_b) in TELLING.items():
        j = DIAMETERS.index(diameter)
        rows = [DEPTHS.index(d) for d in TELLING_DEPTHS]
        assert (a[channel, j, rows] == np.float32(want_a)).all(), (channel, diameter, a[channel, j, rows])
        assert (b[channel, j, rows] == np.float32(want_b)).all(), (channel, diameter, b[channel, j, rows])


def check_conversion(tool, tmp, diameters, depths, seed):
    rng = np.random.default_rng(seed)
    source = bytearray(3320)
    source[0:9] = b"MT40:TEST"
    source[16:29] = b"2003-01-01 AB"
    source[32], source[33] = diameters, depths
    kept_d, kept_k = min(diameters, 12), min(depths, 16)
    source[40:88] = rng.uniform(6, 40, 12).astype("<f4").tobytes()
    for j in range(12):
        source[88 + 8 * j:88 + 8 * j + 8] = f"{j}mmName".encode()[:8].ljust(8, b"\0")
    source[184:248] = np.sort(rng.uniform(5, 200, 16)).astype("<f4").tobytes()
    cells = rng.uniform(0.01, 500, (12, 16, 4)).astype("<f4")
    source[248:3320] = cells.tobytes()
    factors = rng.uniform(0.5, 2.0, 28).astype("<f4")
    open(f"{tmp}/source.bin", "wb").write(source)
    open(f"{tmp}/factors.bin", "wb").write(factors.tobytes())
    result = subprocess.run([tool, "convert", f"{tmp}/source.bin", f"{tmp}/factors.bin", f"{tmp}/out.bin"],
                            check=True, capture_output=True, text=True).stdout.strip()
    assert result == ("true" if kept_d and kept_k else "false"), result
    out = open(f"{tmp}/out.bin", "rb").read()
    assert out[32] == kept_d and out[33] == kept_k and out[34:38] == b"MT40" and out[38] == 99
    assert out[0:32] == bytes(source[0:32])
    for j in range(kept_d):
        assert out[56 + 8 * j:63 + 8 * j] == bytes(source[88 + 8 * j:95 + 8 * j]) and out[63 + 8 * j] == 0
    assert np.frombuffer(out, "<f4", kept_d, 152).tobytes() == bytes(source[40:40 + 4 * kept_d])
    assert np.frombuffer(out, "<f4", kept_k, 200).tobytes() == bytes(source[184:184 + 4 * kept_k])
    a, b = tables(out)
    f = factors.reshape(7, 4)
    w, amp = cells[:kept_d, :kept_k, 0], cells[:kept_d, :kept_k, 1]
    root11 = np.float32(math.sqrt(11.0))
    for c in range(7):
        want_a = amp * np.float32(1.5) * f[c, 1]
        want_b = (f[c, 0] / np.float32(3.0)) * w * root11
        assert (a[c, :kept_d, :kept_k] == want_a).all(), f"A of channel {c}"
        assert (b[c, :kept_d, :kept_k] == want_b).all(), f"B of channel {c}"
    assert not a[:, kept_d:, :].any() and not a[:, :, kept_k:].any() and not b[:, kept_d:, :].any()


def main():
    tool, generator, generated = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([tool, "builtin", tmp], check=True)
        default = open(f"{tmp}/default.bin", "rb").read()
        older = open(f"{tmp}/older.bin", "rb").read()
        a, b = check_builtin(default, "2004-07-27 HW")
        check_telling_rows(a, b)
        check_builtin(older, "2004-03-31 HW")
        assert default[32:] != older[32:]
        for diameters, depths, seed in [(11, 15, 1), (14, 20, 2), (12, 16, 3), (0, 10, 4)]:
            check_conversion(tool, tmp, diameters, depths, seed)
        subprocess.run([sys.executable, generator, f"{tmp}/tables.cpp"], check=True)
        assert filecmp.cmp(f"{tmp}/tables.cpp", generated, shallow=False), \
            "the checked-in tables differ from what the generator writes"
    print("knowledge bases match")


if __name__ == "__main__":
    main()
