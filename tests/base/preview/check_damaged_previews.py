#!/usr/bin/python3
"""Damaged previews inside generated scans cannot crash or stall a listing.

    check_damaged_previews.py KD_TOOL TOOLS_DIR WORKDIR

Each case is a scan written by tools/make_zscan.py whose 96 x 96 preview is
replaced with h5py by the bytes of the case: pictures of formats the scans do
not store, truncated pictures and pictures declaring huge sizes. "kd-tool
scans", "kd-tool projects" and "kd-tool open --preview" must end normally
(no signal) within seconds and show no preview; two previews that ImageMagick
wrote (BMP and PNG) show as they are.
"""
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import zlib

import h5py
import numpy as np

# What a call may take of the processor; a hang is caught at the wall-clock
# bound, which leaves room for a busy machine.
CPU_SECONDS = 10
WALL_SECONDS = 300
MAX_RSS_MB = 200


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_declaring(width, height):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) +
            png_chunk(b"IEND", b""))


def bmp_declaring(width, height):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + 12, 0, 0, 14 + len(info)) + info + bytes(12)


def gif_declaring(width, height, length):
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + bytes(3 * 256)[:6]
    image = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08\x02\x00\x01\x00;"
    return (screen + image).ljust(length, b"\0")[:length]


def magick(folder, name, spec):
    path = os.path.join(folder, name)
    subprocess.run(["convert", "-size", "96x96", "xc:#ff0000", spec + path], check=True)
    with open(path, "rb") as f:
        return f.read()


def damaged_cases(folder):
    png = magick(folder, "red.png", "png:")
    return {
        "pnm_18_bytes": b"P6\n0 0\n255\n" + bytes(7),
        "gif": gif_declaring(96, 96, 120),
        "xpm": b'/* XPM */\nstatic char *p[] = {"96 96 1 1", "a c #FF0000", "a"};\n',
        "gif_asking_2_gb": gif_declaring(0xFFFF, 0x8000, 53),
        "png_truncated": png[:len(png) // 2],
        "png_huge": png_declaring(60000, 60000),
        "bmp_huge": bmp_declaring(60000, -60000),
    }


def write_scan(tools, template, path, preview):
    if not os.path.exists(template):
        subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", template, "--kind", "quick",
                        "--ascans", "20", "--samples", "32"], check=True)
    shutil.copy(template, path)
    with h5py.File(path, "a") as f:
        for name in list(f["Images"]):
            del f["Images"][name]
        f["Images"].create_dataset("96x96", data=np.frombuffer(preview, dtype=np.uint8))


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, failures):
    start = children_cpu()
    try:
        result = subprocess.run(command, capture_output=True, timeout=WALL_SECONDS)
    except subprocess.TimeoutExpired:
        failures.append("%s: still running after %d s" % (" ".join(command[1:3]), WALL_SECONDS))
        return None
    if result.returncode < 0:
        failures.append("%s: ended by signal %d" % (" ".join(command[1:3]), -result.returncode))
        return None
    used = children_cpu() - start
    if used > CPU_SECONDS:
        failures.append("%s: took %.1f s of the processor" % (" ".join(command[1:3]), used))
    return result


def main():
    kd_tool, tools, folder = sys.argv[1:4]
    shutil.rmtree(folder, ignore_errors=True)
    project = os.path.join(folder, "root", "Projects", "Damaged")
    os.makedirs(project)
    with open(os.path.join(project, "ProjectInfo.jpr"), "w") as f:
        json.dump({"Info": {"Projectname": "Damaged"}, "Product": "KD 700", "ProjectInfo": "Sensing"}, f)
    template = os.path.join(folder, "template.zscan")
    expected = {}
    for name, data in damaged_cases(folder).items():
        write_scan(tools, template, os.path.join(project, name + ".zscan"), data)
        expected[name + ".zscan"] = ""
    for name, spec in [("bmp_by_imagemagick", "bmp3:"), ("png_by_imagemagick", "png:")]:
        write_scan(tools, template, os.path.join(project, name + ".zscan"), magick(folder, name, spec))
        expected[name + ".zscan"] = "96x96"

    failures = []
    listings = []
    scans = run([kd_tool, "scans", project], failures)
    if scans is not None:
        listings.append(("scans", json.loads(scans.stdout)["scans"]))
    projects = run([kd_tool, "projects", os.path.join(folder, "root")], failures)
    if projects is not None:
        listings.append(("projects", json.loads(projects.stdout)["projects"][0]["scans"]))
    for command, listed in listings:
        shown = {scan["file"]: scan["preview"] for scan in listed}
        if shown != expected:
            failures.append("%s shows previews %r, expected %r" % (command, shown, expected))

    for file, size in sorted(expected.items()):
        out = os.path.join(folder, file + ".bmp")
        opened = run([kd_tool, "open", os.path.join(project, file), "--preview", out, "--edge", "96"], failures)
        if opened is None:
            continue
        if not size:
            if opened.returncode != 1 or b"the scan has no preview of edge 96" not in opened.stderr:
                failures.append("open %s: exit %d, %r" % (file, opened.returncode, opened.stderr[-200:]))
            continue
        shown = subprocess.run(["convert", out, "-format", "%wx%h %[pixel:p{48,48}]", "info:"],
                               capture_output=True, text=True)
        if opened.returncode != 0 or shown.stdout.split()[:1] != ["96x96"] or "255,0,0" not in shown.stdout:
            failures.append("open %s: exit %d, preview %r" % (file, opened.returncode, shown.stdout))

    # Under AddressSanitizer the shadow memory alone passes the limit.
    sanitized = b"libasan" in subprocess.run(["ldd", kd_tool], capture_output=True).stdout
    rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    if not sanitized and rss > MAX_RSS_MB:
        failures.append("a run took %.0f MB" % rss)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
