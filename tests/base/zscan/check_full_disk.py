#!/usr/bin/python3
"""Writes of scan files onto a disk without room for them, through kd-tool.

    check_full_disk.py KD_TOOL TOOLS_DIR WORKDIR

A settings save, a snapshot, a conversion of a raw file over a scan and a
preview written over a file, on a disk that is full, for a small scan and one
at the 8x8 cap (280 A-scans of 512 samples), and under a file-size limit
(SIGXFSZ ignored, so that a write past it fails as one on a full disk does)
for the small scan, whose writes pass the limit as the cap's do:
each exits with status 1 and the reason ("Not enough space on" for scan
files), never by a signal, and leaves the old file byte for byte and nothing
beside it. The full disk is a tmpfs filled up to 16 KiB, where mounting one
is allowed; elsewhere only the file-size limit runs. The scans' 96-pixel
previews are BMP pictures made by ImageMagick.

With room, the same writes succeed and a written scan file ends where its
HDF5 superblock says the data ends: the room reserved for the write and left
unused is not left in the file.

A scan at the 8x8 cap with 100 MiB of unused bytes past the end of its data
takes a settings save and a snapshot on a disk with room for a copy of its
data but not for one of the whole file; the tail is gone after them.
"""
import filecmp
import json
import os
import shutil
import struct
import subprocess
import sys
import time

import h5py
import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

kd_tool, tools, work = sys.argv[1], sys.argv[2], sys.argv[3]

# Less than the smallest write below takes: the 96-pixel preview, 27 KiB.
FREE_ON_FULL_DISK = 16 * 1024
FILE_SIZE_LIMIT = 16 * 1024
HDF5_SIGNATURE = b"\x89HDF\r\n\x1a\n"


kd_tool_runs = 0


def run_kd_tool(args, preexec=None):
    global kd_tool_runs
    kd_tool_runs += 1
    return subprocess.run([kd_tool] + args, capture_output=True, text=True, preexec_fn=preexec)


def generate(tool, *args):
    subprocess.run([sys.executable, os.path.join(tools, tool)] + list(args), check=True,
                   stdout=subprocess.DEVNULL)


def stored_end(path):
    """The end-of-file address the superblock records (HDF5 file format,
    superblock versions 0 to 3, 8-byte addresses), found after the user
    block."""
    with open(path, "rb") as f:
        data = f.read(64 * 1024)
    offset = 0
    while data[offset:offset + 8] != HDF5_SIGNATURE:
        offset = 512 if offset == 0 else offset * 2
    version = data[offset + 8]
    # Base, free-space (versions 0, 1) or extension address, end of file.
    addresses_at = offset + (24 + (4 if version == 1 else 0) if version in (0, 1) else 12)
    return struct.unpack_from("<QQQ", data, addresses_at)[2]


def operations(scan, raw, picture):
    """(name, kd-tool arguments, the file that must stay, the reason's text)"""
    return [
        ("settings save", ["open", scan, "--set", "Permittivity=9.5", "--save"], scan, "Not enough space on"),
        ("snapshot", ["open", scan, "--snapshot"], scan, "Not enough space on"),
        ("preview over a file", ["open", scan, "--read-only", "--preview", picture, "--edge", "96"], picture,
         "Cannot write"),
        # Last: the converted scan has the raw file's previews.
        ("conversion over a scan", ["convert", raw, scan], scan, "Not enough space on"),
    ]


def check_refused(name, args, kept, reason, folder, preexec, failures):
    before = sorted(os.listdir(folder))
    reference = os.path.join(work, "reference")
    shutil.copy(kept, reference)
    try:
        run = run_kd_tool(args, preexec)
        if run.returncode != 1:
            failures.append("%s: exit status %d, not 1" % (name, run.returncode))
        if reason not in run.stderr:
            failures.append("%s: no \"%s\" in %r" % (name, reason, run.stderr[-600:]))
        if not filecmp.cmp(kept, reference, shallow=False):
            failures.append("%s: %s changed" % (name, os.path.basename(kept)))
        if sorted(os.listdir(folder)) != before:
            failures.append("%s: left %s" % (name, sorted(set(os.listdir(folder)) - set(before))))
    finally:
        os.remove(reference)


def check_with_room(name, args, written, folder, failures):
    run = run_kd_tool(args)
    if run.returncode != 0:
        failures.append("%s with room: exit %d\n%s" % (name, run.returncode, run.stderr[-600:]))
        return
    if written.endswith(".zscan") and os.path.getsize(written) != stored_end(written):
        failures.append("%s with room: %d bytes, the data ends at %d" %
                        (name, os.path.getsize(written), stored_end(written)))
    leftovers = [entry for entry in os.listdir(folder) if entry.endswith(".tmp")]
    if leftovers:
        failures.append("%s with room: left %s" % (name, leftovers))


# The room a copy of the 8x8 cap scan's data takes, and more; far less than
# the file with its tail.
FREE_FOR_LONG_TAIL = 8 * 1024 * 1024
LONG_TAIL = 100 * 1024 * 1024


def check_long_tail(source, failures):
    with full_disk(os.path.join(work, "tail_disk")) as disk:
        if disk is None:
            print("no tmpfs could be mounted: the long-tail save is left out")
            return
        scan = shutil.copy(source, os.path.join(disk, "scan.zscan"))
        end = stored_end(scan)
        os.truncate(scan, os.path.getsize(scan) + LONG_TAIL)
        fill(disk, FREE_FOR_LONG_TAIL)
        with h5py.File(source, "r") as f:
            bscan = f["Measuring/RawData/X/4/TX2RX2"][()]
        for name, args in (("settings save", ["open", scan, "--set", "Permittivity=9.5", "--save"]),
                           ("snapshot", ["open", scan, "--snapshot"])):
            before = sorted(os.listdir(disk))
            run = run_kd_tool(args)
            if run.returncode != 0:
                failures.append("long tail, %s: exit %d\n%s" % (name, run.returncode, run.stderr[-600:]))
                continue
            if sorted(os.listdir(disk)) != before:
                failures.append("long tail, %s: left %s" % (name, sorted(set(os.listdir(disk)) - set(before))))
            if os.path.getsize(scan) > 2 * end:
                failures.append("long tail, %s: %d bytes, the data ended at %d" % (name, os.path.getsize(scan), end))
        with h5py.File(scan, "r") as f:
            permittivity = json.loads(f["UserSettings/Application"][()])["Processing"]["Permittivity"]
            if permittivity != 9.5:
                failures.append("long tail: the saved permittivity is %r" % permittivity)
            taken = len(f["UserSettings"].get("Snapshots", {}))
            if taken != 1:
                failures.append("long tail: %d snapshots" % taken)
            if not numpy.array_equal(f["Measuring/RawData/X/4/TX2RX2"][()], bscan):
                failures.append("long tail: a B-scan changed")


def main():
    start = time.monotonic()
    failures = []
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sizes = {"small": (["--kind", "4x4", "--ascans", "60"], ["--kind", "4x4"]),
             "8x8 cap": (["--kind", "8x8", "--ascans", "280", "--samples", "512"],
                         ["--kind", "8x8", "--records", "281"])}
    for size, (scan_args, raw_args) in sizes.items():
        source = os.path.join(work, "source.zscan")
        raw = os.path.join(work, "source.zm")
        generate("make_zscan.py", "scan", source, *scan_args)
        preview = subprocess.run(["convert", "-size", "96x96", "xc:#3060c0", "bmp3:-"], capture_output=True,
                                 check=True).stdout
        with h5py.File(source, "r+") as f:
            del f["Images/96x96"]
            f["Images"].create_dataset("96x96", data=numpy.frombuffer(preview, dtype=numpy.uint8))
        generate("make_zm.py", "scan", raw, *raw_args)
        picture_source = os.path.join(work, "old.bmp")
        subprocess.run(["convert", "-size", "40x30", "xc:#c03060", "bmp3:" + picture_source], check=True)

        with full_disk(os.path.join(work, "disk")) as disk:
            if disk is not None:
                scan = shutil.copy(source, os.path.join(disk, "scan.zscan"))
                picture = shutil.copy(picture_source, os.path.join(disk, "picture.bmp"))
                fill(disk, FREE_ON_FULL_DISK)
                for name, args, kept, reason in operations(scan, raw, picture):
                    check_refused("%s scan, full disk, %s" % (size, name), args, kept, reason, disk, None,
                                  failures)
            else:
                print("no tmpfs could be mounted: the full disk is left to the file-size limit")

        folder = os.path.join(work, "limited")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        scan = shutil.copy(source, os.path.join(folder, "scan.zscan"))
        picture = shutil.copy(picture_source, os.path.join(folder, "picture.bmp"))
        for name, args, kept, reason in operations(scan, raw, picture) if size == "small" else ():
            check_refused("%s scan, file-size limit, %s" % (size, name), args, kept, reason, folder,
                          file_size_limit(FILE_SIZE_LIMIT), failures)
        for name, args, written, _ in operations(scan, raw, picture):
            check_with_room("%s scan, %s" % (size, name), args, written, folder, failures)

    check_long_tail(source, failures)

    for failure in failures:
        print("FAIL:", failure)
    print("%d kd-tool runs, %.0f s" % (kd_tool_runs, time.monotonic() - start))
    if failures:
        sys.exit(1)
    print("ok")


main()
