#!/usr/bin/python3
"""Rewrites of one scan by several writers, and of scans with value-less
attributes, checked with h5py.

    check_writers.py race SNAPSHOT_WRITER TOOLS_DIR WORKDIR
        20 times, two processes add a snapshot each to the same scan at the
        8x8 cap (280 A-scans of 512 samples) at once: every writer that reports
        success has its snapshot in the file, and a refused one says why.
    check_writers.py empty SNAPSHOT_WRITER KD_TOOL TOOLS_DIR WORKDIR
        a scan with attributes of a null dataspace and of zero points, on the
        root, on a group that a save rebuilds and on a dataset, takes a settings
        save and a snapshot, and h5py reads every such attribute back as it was.
    check_writers.py newer SNAPSHOT_WRITER KD_TOOL TOOLS_DIR WORKDIR
        a scan at the 8x8 cap whose first, a middle and the last B-scan another
        HDF5 tool rewrote in the newest object format (h5py libver "latest")
        takes a settings save and a snapshot: h5py reads the changed values
        back, every B-scan as it was, and every other object of the saved file
        (an ordinary scan's too) is still within HDF5 1.8's formats.
"""
import json
import os
import shutil
import subprocess
import sys

import h5py
import numpy as np

RACE_RUNS = 20
REFUSAL = "is being changed by another program"
SNAPSHOTS = "UserSettings/Snapshots"


def make_scan(tools, path, *args):
    subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", path] + list(args), check=True)


def snapshots(path):
    with h5py.File(path, "r") as f:
        return set(f[SNAPSHOTS]) if SNAPSHOTS in f else set()


def race(writer, tools, work):
    base = os.path.join(work, "base.zscan")
    make_scan(tools, base, "--kind", "8x8", "--ascans", "280", "--samples", "512")
    scan = os.path.join(work, "scan.zscan")
    both_stored = 0
    for run in range(RACE_RUNS):
        shutil.copyfile(base, scan)
        names = ["2024-01-02 10:%02d:00" % run, "2024-01-02 11:%02d:00" % run]
        writers = [subprocess.Popen([writer, scan, name], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                   for name in names]
        results = [(w.wait(), w.stderr.read()) for w in writers]
        for w in writers:
            w.stdout.close()
            w.stderr.close()
        stored = snapshots(scan)
        for name, (status, log) in zip(names, results):
            if status == 0:
                assert name in stored, "run %d: %s reported success but is not stored (%s)" % (run, name, stored)
            else:
                assert status == 1 and REFUSAL in log, "run %d: %s failed without a reason: %s" % (run, name, log)
        assert any(status == 0 for status, _ in results), "run %d: both writers refused" % run
        assert stored <= set(names), stored
        both_stored += len(stored) == 2
    print("%d of %d pairs stored both snapshots" % (both_stored, RACE_RUNS))
    same_name(writer, base, scan)


def same_name(writer, base, scan):
    """Two writers of one snapshot name (taken in the same second): one
    stores it, the other says why it cannot."""
    shutil.copyfile(base, scan)
    name = "2024-01-02 12:00:00"
    results = [subprocess.Popen([writer, scan, name], stderr=subprocess.PIPE, text=True) for _ in range(2)]
    results = [(w.wait(), w.communicate()[1]) for w in results]
    assert sorted(status for status, _ in results) == [0, 1], results
    refused = next(log for status, log in results if status == 1)
    assert "exists already" in refused or REFUSAL in refused, refused
    assert snapshots(scan) == {name}


# name -> (object, value): a null dataspace of several types and a simple one without points.
EMPTY_ATTRIBUTES = {
    "NullText": h5py.Empty("S12"),
    "NullInt": h5py.Empty("<i4"),
    "NullDouble": h5py.Empty("<f8"),
    "NoPoints": np.zeros((0,), "<u2"),
}
HOLDERS = ["/", "UserSettings", "Measuring/MetaData"]


def empty_attributes(path):
    found = {}
    with h5py.File(path, "r") as f:
        for holder in HOLDERS:
            for name in EMPTY_ATTRIBUTES:
                attribute = f[holder].attrs.get_id(name)
                found[(holder, name)] = (attribute.get_space().get_simple_extent_type(),
                                         attribute.shape, attribute.dtype, f[holder].attrs[name].__class__)
    return found


def settings_text(path):
    with h5py.File(path, "r") as f:
        return bytes(f["UserSettings/Application"][()])


def empty(writer, kd_tool, tools, work):
    scan = os.path.join(work, "empty.zscan")
    make_scan(tools, scan, "--kind", "8x8", "--ascans", "280", "--samples", "512")
    with h5py.File(scan, "r+") as f:
        for holder in HOLDERS:
            for name, value in EMPTY_ATTRIBUTES.items():
                f[holder].attrs[name] = value
    before = empty_attributes(scan)
    assert before[("/", "NullInt")][0] == h5py.h5s.NULL, before
    application = settings_text(scan)
    saved = subprocess.run([kd_tool, "open", scan, "--set", "Permittivity=7", "--save"],
                           capture_output=True, text=True)
    assert saved.returncode == 0, saved.stderr
    assert settings_text(scan) != application, "the save stored nothing"
    assert empty_attributes(scan) == before, (empty_attributes(scan), before)
    added = subprocess.run([writer, scan, "2024-01-02 10:00:00"], capture_output=True, text=True)
    assert added.returncode == 0, added.stderr
    assert snapshots(scan) == {"2024-01-02 10:00:00"}
    assert empty_attributes(scan) == before


REWRITTEN = ["Measuring/RawData/X/1/CTRL", "Measuring/RawData/X/4/TX2RX2", "Measuring/RawData/Y/8/TX3RX3"]


def bscans(path):
    """Every B-scan dataset's samples, by path."""
    found = {}
    with h5py.File(path, "r") as f:
        def visit(name, item):
            if isinstance(item, h5py.Dataset) and name.startswith("Measuring/RawData/") and item.ndim == 2:
                found[name] = item[()]
        f.visititems(visit)
    return found


def rewrite_newest(path, names):
    """What another HDF5 tool does: the datasets written anew, in the newest
    object formats, with their chunks, filters and attributes."""
    with h5py.File(path, "r+", libver="latest") as f:
        for name in names:
            old = f[name]
            data, attributes, chunks, compression = old[()], dict(old.attrs), old.chunks, old.compression
            del f[name]
            new = f.create_dataset(name, data=data, chunks=chunks, compression=compression)
            for key, value in attributes.items():
                new.attrs[key] = value


def outside_hdf18(path, allowed):
    """The top-level objects (and, below the groups that hold an allowed one,
    each object) that a file bounded to HDF5 1.8's formats refuses to take
    by copy."""
    refused = []
    with h5py.File(path, "r") as f, h5py.File(path + ".v18", "w", libver=("earliest", "v108")) as bound:
        def copy(name):
            if any(other == name or other.startswith(name + "/") for other in allowed):
                if isinstance(f[name], h5py.Group):
                    for child in f[name]:
                        copy(name + "/" + child)
                return
            try:
                f.copy(f[name], bound, name=name.replace("/", "_"))
            except (ValueError, RuntimeError, OSError):
                refused.append(name)
        for top in f:
            copy(top)
    os.remove(path + ".v18")
    return refused


def newer(writer, kd_tool, tools, work):
    source = os.path.join(work, "source.zscan")
    make_scan(tools, source, "--kind", "8x8", "--ascans", "280", "--samples", "512")
    samples = bscans(source)
    assert len(samples) == 2 * 8 * 6, len(samples)
    for name, paths in (("ordinary", []), ("newer", REWRITTEN)):
        scan = os.path.join(work, name + ".zscan")
        shutil.copy(source, scan)
        rewrite_newest(scan, paths)
        assert outside_hdf18(scan, []) == [p.split("/")[0] for p in paths[:1]], "the rewrite made no newer object"
        saved = subprocess.run([kd_tool, "open", scan, "--set", "Permittivity=7.5", "--save"],
                               capture_output=True, text=True)
        assert saved.returncode == 0, "%s: the save failed: %s" % (name, saved.stderr[-600:])
        with h5py.File(scan, "r") as f:
            permittivity = json.loads(f["UserSettings/Application"][()])["Processing"]["Permittivity"]
        assert permittivity == 7.5, "%s: saved permittivity %r" % (name, permittivity)
        added = subprocess.run([writer, scan, "2024-01-02 10:00:00"], capture_output=True, text=True)
        assert added.returncode == 0, "%s: the snapshot failed: %s" % (name, added.stderr[-600:])
        assert snapshots(scan) == {"2024-01-02 10:00:00"}, name
        after = bscans(scan)
        assert after.keys() == samples.keys(), name
        for path, values in samples.items():
            assert np.array_equal(after[path], values), "%s: %s changed" % (name, path)
        assert outside_hdf18(scan, paths) == [], "%s: %s" % (name, outside_hdf18(scan, paths))
        print("%s scan: saved and snapshot taken" % name)


def main():
    mode = sys.argv[1]
    work = sys.argv[-1]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if mode == "race":
        race(sys.argv[2], sys.argv[3], work)
    elif mode == "newer":
        newer(sys.argv[2], sys.argv[3], sys.argv[4], work)
    else:
        empty(sys.argv[2], sys.argv[3], sys.argv[4], work)
    print("ok")


if __name__ == "__main__":
    main()
