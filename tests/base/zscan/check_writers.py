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
    check_writers.py convert KD_TOOL TOOLS_DIR WORKDIR
        10 times on a small 8x8 scan (60 A-scans of 64 samples) and once on
        one at the cap (280 of 512), a settings save of the scan (kd-tool open
        --set ... --save) and a conversion of a raw file onto it (kd-tool convert),
        the second started at a moment spread over the first's length: h5py
        reads one complete file each time, the conversion's whenever it
        reported success, the save's change whenever the save reported
        success and the conversion did not, and a refused one says why.
        Before the races, a conversion onto the scan while this script holds
        the writers' lock waits for it and is stored once the lock is free,
        which no race has to hit by chance.
    check_writers.py stale KD_TOOL TOOLS_DIR WORKDIR
        kd-tool open --set ... --save reads the scan, waits for the lock that
        this script holds and meanwhile another writer saves a new comment:
        the save is refused with a message, and h5py finds the other
        writer's comment and the old permittivity. Without that other save
        the same steps store the permittivity.
    check_writers.py newer SNAPSHOT_WRITER KD_TOOL TOOLS_DIR WORKDIR
        a scan at the 8x8 cap whose first, a middle and the last B-scan another
        HDF5 tool rewrote in the newest object format (h5py libver "latest")
        takes a settings save and a snapshot: h5py reads the changed values
        back, every B-scan as it was, and every other object of the saved file
        (an ordinary scan's too) is still within HDF5 1.8's formats.
"""
import fcntl
import glob
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import time

import h5py
import numpy as np

RACE_RUNS = 20
# (A-scans of a B-scan, samples, pairs) of the conversions onto a scan being
# saved: the small scan's save is refused more often, the cap's run once.
CONVERT_RACES = ((60, 64, 10), (280, 512, 1))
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


CHANGED = "was changed by another program or window"
CONVERTED = b"Converted by kd-tool V"
SAVED_PERMITTIVITY = 7.25


def application(path):
    with h5py.File(path, "r") as f:
        return json.loads(f["UserSettings/Application"][()])


def comment(path):
    with h5py.File(path, "r") as f:
        return json.loads(f["UserSettings/Information"][()]).get("Comment")


def complete(path):
    """Whether h5py walks the whole scan: both sweep lists with every B-scan
    readable, and the settings."""
    with h5py.File(path, "r") as f:
        for axis in ("X", "Y"):
            sweeps = f["Measuring/RawData/" + axis]
            if len(sweeps) != 8:
                return False
            for sweep in sweeps.values():
                for name, dataset in sweep.items():
                    if isinstance(dataset, h5py.Dataset):
                        dataset[()]
        return "UserSettings/Application" in f


def converted(path):
    with open(path, "rb") as f:
        return CONVERTED in f.read(512)


def save_command(kd_tool, scan):
    return [kd_tool, "open", scan, "--set", "Permittivity=%g" % SAVED_PERMITTIVITY, "--save"]


def finished(process):
    status = process.wait()
    _, log = process.communicate()
    return status, log


def convert_race(kd_tool, tools, work):
    start = time.monotonic()
    convert_held(kd_tool, tools, work)
    for ascans, samples, runs in CONVERT_RACES:
        convert_races(kd_tool, tools, work, ascans, samples, runs)
    print("%d pairs, %.0f s" % (sum(runs for _, _, runs in CONVERT_RACES), time.monotonic() - start))


def conversion_of(kd_tool, tools, work, ascans, samples):
    """A scan of the size, a copy of it named scan.zscan, and the command that
    converts a raw file of the same size onto the copy."""
    base = os.path.join(work, "base.zscan")
    make_scan(tools, base, "--kind", "8x8", "--ascans", str(ascans), "--samples", str(samples))
    raw = os.path.join(work, "raw.zm")
    subprocess.run([sys.executable, os.path.join(tools, "make_zm.py"), "scan", raw, "--kind", "8x8",
                    "--records", str(ascans + 1)], check=True, stdout=subprocess.DEVNULL)
    scan = os.path.join(work, "scan.zscan")
    shutil.copyfile(base, scan)
    return base, scan, [kd_tool, "convert", raw, scan]


def wait_until_waiting_for(lock_holder, process, scan):
    """Returns once the process waits for the lock that lock_holder holds on
    the scan; fails when it ends first."""
    end = time.monotonic() + 120
    while not waits_for_lock(process, scan):
        assert process.poll() is None, "%s ended without waiting for the lock: %s" % (
            lock_holder, process.stderr.read())
        assert time.monotonic() < end, "%s never waited for the lock" % lock_holder
        time.sleep(0.01)


def convert_held(kd_tool, tools, work):
    _, scan, convert_command = conversion_of(kd_tool, tools, work, 60, 64)
    lock = HeldLock(scan)
    converting = subprocess.Popen(convert_command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wait_until_waiting_for("the conversion", converting, scan)
    assert not converted(scan), "the conversion replaced the scan while its lock was held"
    lock.release()
    status, log = finished(converting)
    assert status == 0, log
    assert converted(scan) and complete(scan), "the conversion is not stored once the lock is free"
    print("a conversion onto a held scan waited for the lock and was stored after it")


def convert_races(kd_tool, tools, work, ascans, samples, runs):
    base, scan, convert_command = conversion_of(kd_tool, tools, work, ascans, samples)
    # The save reads the scan for seconds and writes it for a fraction of
    # that: the conversions are timed to rename their file around the write.
    start = time.monotonic()
    saving = subprocess.Popen(save_command(kd_tool, scan), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while saving.poll() is None and not glob.glob(glob.escape(scan) + ".*.tmp"):
        time.sleep(0.001)
    writing_from = time.monotonic() - start
    saving.wait()
    save_seconds = time.monotonic() - start
    start = time.monotonic()
    subprocess.run(convert_command, check=True, capture_output=True)
    convert_seconds = time.monotonic() - start
    outcomes = {}
    for run in range(runs):
        shutil.copyfile(base, scan)
        # Negative: the conversion starts first.
        delay = random.uniform(writing_from - convert_seconds, save_seconds - 0.5 * convert_seconds)
        if delay < 0:
            converting = subprocess.Popen(convert_command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          text=True)
            time.sleep(-delay)
        saving = subprocess.Popen(save_command(kd_tool, scan), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True)
        if delay >= 0:
            time.sleep(delay)
            converting = subprocess.Popen(convert_command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          text=True)
        (saved, save_log), (conversion, convert_log) = finished(saving), finished(converting)
        assert complete(scan), "run %d: the scan is not complete" % run
        holds_conversion = converted(scan)
        permittivity = application(scan)["Processing"]["Permittivity"]
        if conversion == 0:
            assert holds_conversion, "run %d: the conversion reported success but is not stored" % run
        else:
            assert convert_log.strip(), "run %d: the conversion failed without a reason" % run
            assert not holds_conversion, "run %d: the conversion failed but is stored" % run
        if saved == 0 and not holds_conversion:
            assert permittivity == SAVED_PERMITTIVITY, \
                "run %d: the save reported success but the file holds %r" % (run, permittivity)
        if saved != 0:
            assert saved == 1 and (CHANGED in save_log or REFUSAL in save_log), \
                "run %d: the save failed without a reason: %s" % (run, save_log)
        key = ("saved" if saved == 0 else "save refused", "converted" if conversion == 0 else "refused")
        outcomes[key] = outcomes.get(key, 0) + 1
    print("%d A-scans of %d samples, %d pairs: %s" % (ascans, samples, runs, ", ".join(
        "%s and %s: %d" % (k + (v,)) for k, v in sorted(outcomes.items()))))


class HeldLock:
    """The writers' lock on a scan (an exclusive open-file-description lock),
    held until release."""

    def __init__(self, path):
        self.file = os.open(path, os.O_RDWR)
        fcntl.fcntl(self.file, fcntl.F_OFD_SETLK, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))

    def release(self):
        os.close(self.file)


def waits_for_lock(process, path):
    """Whether the process holds the file open for writing, as a writer
    waiting for its lock does."""
    for fd in os.listdir("/proc/%d/fd" % process.pid):
        try:
            if os.readlink("/proc/%d/fd/%s" % (process.pid, fd)) != path:
                continue
            with open("/proc/%d/fdinfo/%s" % (process.pid, fd)) as info:
                flags = next(int(line.split()[1], 8) for line in info if line.startswith("flags:"))
        except OSError:
            continue
        if flags & os.O_ACCMODE == os.O_RDWR:
            return True
    return False


def save_elsewhere(scan, text):
    """Another writer's save: a new file with a new comment renamed over the
    scan, as every writer of scans does."""
    staged = scan + ".other"
    shutil.copyfile(scan, staged)
    with h5py.File(staged, "r+") as f:
        information = json.loads(f["UserSettings/Information"][()])
        information["Comment"] = text
        del f["UserSettings/Information"]
        f["UserSettings/Information"] = np.bytes_(json.dumps(information))
    os.rename(staged, scan)


def stale(kd_tool, tools, work):
    scan = os.path.join(work, "scan.zscan")
    make_scan(tools, scan, "--kind", "8x8", "--ascans", "280", "--samples", "512")
    subprocess.run([kd_tool, "open", scan, "--save"], check=True, capture_output=True)
    old = application(scan)["Processing"]["Permittivity"]
    assert old != SAVED_PERMITTIVITY
    for other_saves in (True, False):
        lock = HeldLock(scan)
        saving = subprocess.Popen(save_command(kd_tool, scan), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True)
        wait_until_waiting_for("the save", saving, scan)
        if other_saves:
            save_elsewhere(scan, "the other writer's")
        lock.release()
        status, log = finished(saving)
        if other_saves:
            assert status == 1 and CHANGED in log, (status, log)
            assert comment(scan) == "the other writer's"
            assert application(scan)["Processing"]["Permittivity"] == old
            print("refused: " + log.strip())
        else:
            assert status == 0, log
            assert comment(scan) == "the other writer's"
            assert application(scan)["Processing"]["Permittivity"] == SAVED_PERMITTIVITY
        assert complete(scan)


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
    elif mode == "convert":
        convert_race(sys.argv[2], sys.argv[3], work)
    elif mode == "stale":
        stale(sys.argv[2], sys.argv[3], work)
    elif mode == "newer":
        newer(sys.argv[2], sys.argv[3], sys.argv[4], work)
    else:
        empty(sys.argv[2], sys.argv[3], sys.argv[4], work)
    print("ok")


if __name__ == "__main__":
    main()
