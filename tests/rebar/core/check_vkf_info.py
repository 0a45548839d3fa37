#!/usr/bin/python3
"""Checks what kd-tool vkf-info printed for a VKF file against the file.

Usage: check_vkf_info.py FILE.vkf INFO.json

The file is read with tools/vkf_dump.py (struct only, no code shared with the
C++ library): the kind (tag 254), the serial number (257) and the date (279)
of the root, the location, operator and customer (282, 280, 281) of slot 0,
and whether slot 2 holds a thumbnail record of the kind's family.
Exit status 0 when all agree, 1 with the first difference on stderr.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import vkf_dump  # noqa: E402

IMAGE_KINDS = {1, 4, 6, 7}
QUICK_KINDS = {2, 5}


def text(tags, tag):
    """A dumped text without its quotes; empty when the tag is missing."""
    value = tags.get(tag, '""')
    return value[1:-1] if value.startswith('"') else ""


def expected_info(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = vkf_dump.Stream(data, 0, len(data), 0).dump()
    tags, slots, _ = vkf_dump.parse_directory(lines, 1)
    kind = int(tags[254])
    header = vkf_dump.parse_directory(slots[0], 1)[0] if 0 in slots else {}
    thumbnail = False
    if 2 in slots and (kind in IMAGE_KINDS or kind in QUICK_KINDS):
        thumb_tags, _, records = vkf_dump.parse_directory(slots[2], 1)
        sub = 1 if kind in IMAGE_KINDS else 2
        thumbnail = 294 in thumb_tags and any(r[3] == "1026" and r[5] == str(sub) for r in records)
    return {
        "kind": kind,
        "location": text(header, 282),
        "operator": text(header, 280),
        "customer": text(header, 281),
        "serialNumber": text(tags, 257),
        "dateTime": text(tags, 279),
        "thumbnail": thumbnail,
    }


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        printed = json.load(f)
    for key, value in expected_info(argv[1]).items():
        if printed.get(key) != value:
            print("%s: %s is %r in the file, %r printed" % (argv[1], key, value, printed.get(key)),
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
