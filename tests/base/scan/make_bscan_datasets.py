"""Writes the B-scan datasets that BScanTest reads, with h5py: one chunked,
compressed two-dimensional int16 dataset per case, laid out as the scan file
stores a channel (samples x A-scans), damaged chunks, and datasets of other
ranks."""
import sys
import zlib

import h5py
import numpy as np


def sample_values(samples, ascans):
    # Sample s of A-scan a holds a value that names both, so that a transposed
    # or shifted read shows up.
    s = np.arange(samples, dtype=np.int32)[:, None]
    a = np.arange(ascans, dtype=np.int32)[None, :]
    return ((a * 101 + s * 7) % 65536 - 32768).astype(np.int16)


with h5py.File(sys.argv[1], "w") as f:
    for name, samples, ascans in [("wide", 200, 300), ("narrow", 3, 5), ("empty", 4, 0)]:
        data = sample_values(samples, ascans)
        chunks = (samples, ascans) if ascans else None
        f.create_dataset(name, data=data, chunks=chunks, compression="gzip" if ascans else None)
    # Forged shapes that take no space in the file: too many samples per
    # A-scan, too many A-scans, and each within its cap but too many samples.
    f.create_dataset("huge", shape=(20000, 20000), dtype=np.int16, chunks=(1000, 1000))
    f.create_dataset("long", shape=(200, 300000), dtype=np.int16, chunks=(200, 1000))
    f.create_dataset("big", shape=(4000, 20000), dtype=np.int16, chunks=(1000, 1000))
    # Chunks whose stored bytes do not decode to the shape: one inflates to
    # too few bytes, the other does not inflate at all.
    for name, stored in [("cut", zlib.compress(bytes(10))), ("garbled", b"not deflated")]:
        damaged = f.create_dataset(name, shape=(200, 300), dtype=np.int16, chunks=(200, 300), compression="gzip")
        damaged.id.write_direct_chunk((0, 0), stored)
    f.create_dataset("rank1", data=np.arange(10, dtype=np.int16))
    f.create_dataset("rank3", data=np.zeros((2, 3, 4), dtype=np.int16))
