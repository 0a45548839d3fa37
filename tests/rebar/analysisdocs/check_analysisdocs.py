#!/usr/bin/python3
"""Checks the files analysisdocs_dump writes, with tools/vkf_dump.py and the
struct module only.

Usage: check_analysisdocs.py DUMP-PROGRAM

- both files keep the layout rules (vkf_dump);
- the full analysis marked its results complete: tag 298 holds 3;
- the calibration record (136 bytes) is valid, for code 6, cover 30, a row
  line and the scanner serial "MR501234", with factors near 1;
- the failed calibration left that record and its use flag (tag 301) byte
  for byte as they were.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import vkf_dump  # noqa: E402

SERIAL = b"MR501234"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def dump(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        return data, vkf_dump.Stream(data, 0, len(data), 0).dump()
    except (vkf_dump.FormatError, struct.error) as error:
        fail("%s: %s" % (path, error))


def calibration_record(data, path):
    at = [m.start() for m in re.finditer(re.escape(SERIAL + b"\0" * 8), data)]
    records = [data[a:a + 136] for a in at if data[a + 16] == 1]
    if len(records) != 1:
        fail("%s: %d valid calibration records with the serial" % (path, len(records)))
    return records[0]


def tag_values(lines, tag):
    return [line.split("=")[-1].strip() for line in lines if line.strip().startswith("tag %d " % tag)]


def main(argv):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([argv[1], folder], check=True)
        good, good_lines = dump(os.path.join(folder, "calibrated.vkf"))
        bad, bad_lines = dump(os.path.join(folder, "failed.vkf"))
    if "3" not in tag_values(good_lines, 298):
        fail("no tag 298 = 3 after the full analysis: %r" % tag_values(good_lines, 298))
    record = calibration_record(good, "calibrated.vkf")
    valid, code, orientation = record[16], record[17], record[18]
    (cover,) = struct.unpack_from("<f", record, 20)
    if (valid, code, orientation, cover) != (1, 6, 2, 30.0):
        fail("record fields %r" % ((valid, code, orientation, cover),))
    for c in range(7):
        a, reserved_a, b, reserved_b = struct.unpack_from("<4f", record, 24 + 16 * c)
        if abs(a - 1) > 0.02 or abs(b - 1) > 0.02 or reserved_a or reserved_b:
            fail("channel %d factors %r" % (c, (a, b)))
    if calibration_record(bad, "failed.vkf") != record:
        fail("the failed calibration changed the record")
    if tag_values(good_lines, 301) != tag_values(bad_lines, 301) or not tag_values(good_lines, 301):
        fail("use flag %r became %r" % (tag_values(good_lines, 301), tag_values(bad_lines, 301)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
