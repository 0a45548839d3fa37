#!/usr/bin/python3
"""Checks the empty document of a scan kind that the directory builders make.

Usage: check_skeleton.py FILE.vkf KIND

The file is read with tools/vkf_dump.py (struct only, no code shared with the
C++ library). The root must hold exactly the tags of the kind's skeleton with
their designed values, slot 0 the scan type 1024 and the five header texts,
and a single scan's raw-data node one record of its kind.
Exit status 0 when all holds, 1 with the first difference on stderr.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import vkf_dump  # noqa: E402

DOCUMENT_TAGS = {255, 257, 273, 275, 276, 277, 278, 279, 285}
SINGLE_SCAN_TAGS = DOCUMENT_TAGS | {254, 256, 258, 287, 288, 289, 299}
IMAGE_TAGS = SINGLE_SCAN_TAGS | {259, 265}
QUICK_TAGS = SINGLE_SCAN_TAGS | {260, 264}
BLOCK_TAGS = DOCUMENT_TAGS | {254}
# kind: (root tags, designed values)
SKELETONS = {
    1: (IMAGE_TAGS, {254: "1", 256: "1", 258: "600", 259: "600"}),
    2: (QUICK_TAGS, {254: "2", 256: "1"}),
    4: (IMAGE_TAGS, {254: "4", 256: "2", 258: "600", 259: "600"}),
    5: (QUICK_TAGS, {254: "5", 256: "2"}),
    6: (BLOCK_TAGS, {254: "6"}),
    7: (BLOCK_TAGS, {254: "7"}),
}
HEADER = ({254, 280, 281, 282, 283, 284}, {254: "1024"})


class Mismatch(Exception):
    pass


def expect_directory(tags, expected, where):
    names, values = expected
    if set(tags) != names:
        raise Mismatch("%s: tags %s, expected %s" % (where, sorted(tags), sorted(names)))
    for tag, value in values.items():
        if tags[tag] != value:
            raise Mismatch("%s: tag %d is %s, expected %s" % (where, tag, tags[tag], value))


def check(path, kind):
    with open(path, "rb") as f:
        data = f.read()
    lines = vkf_dump.Stream(data, 0, len(data), 0).dump()
    tags, slots, records = vkf_dump.parse_directory(lines, 1)
    expect_directory(tags, SKELETONS[kind], "root")
    if sorted(slots) != [0]:
        raise Mismatch("root: slots %s, expected only 0" % sorted(slots))
    header = slots[0]
    header_tags, _, _ = vkf_dump.parse_directory(header, 1)
    expect_directory(header_tags, HEADER, "slot 0")
    if 287 in SKELETONS[kind][0]:
        if len(records) != 1 or records[0][3] != str(kind):
            raise Mismatch("root: raw records %s, expected one of kind %d" % (records, kind))


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        check(argv[1], int(argv[2]))
    except (Mismatch, vkf_dump.FormatError) as error:
        print("%s: %s" % (argv[1], error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
