#!/usr/bin/python3
"""Checks what the kernel's WriteInfo changed in a VKF file.

Usage: check_write_info.py BEFORE.vkf AFTER.vkf AFTER.xml LOCATION OPERATOR CUSTOMER PROJECT

Both files are read with tools/vkf_dump.py (struct only, no code shared with
the C++ library). The header sub-file of AFTER must hold the four texts as
UTF-8 (location 282, operator 280, customer 281, project 284); every other
tag, sub-file and record of both files must agree. The XML dump of AFTER
must show the four texts. Exit status 0 when all holds, 1 with the first
difference on stderr.
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import vkf_dump  # noqa: E402

HEADER_SLOT = 0
TEXT_TAGS = {282: 0, 280: 1, 281: 2, 284: 3}


class Mismatch(Exception):
    pass


def dump(path):
    with open(path, "rb") as f:
        data = f.read()
    return vkf_dump.Stream(data, 0, len(data), 0).dump()


def directory(lines):
    """The first directory of a dumped stream: tags, sub-files, records."""
    at = next(i for i, line in enumerate(lines) if line.split()[0] == "dir")
    return vkf_dump.parse_directory(lines, at)


def compare(before, after, texts, where, header):
    tags_before, slots_before, records_before = directory(before)
    tags_after, slots_after, records_after = directory(after)
    if header:
        for tag, index in TEXT_TAGS.items():
            expected = '"%s"' % texts[index]
            if tags_after.get(tag) != expected:
                raise Mismatch("%s tag %d: %r, expected %r" % (where, tag, tags_after.get(tag), expected))
            tags_before.pop(tag, None)
            tags_after.pop(tag)
    if tags_before != tags_after:
        raise Mismatch("%s: tags differ:\n%r\n%r" % (where, tags_before, tags_after))
    if records_before != records_after:
        raise Mismatch("%s: records differ" % where)
    if sorted(slots_before) != sorted(slots_after):
        raise Mismatch("%s: sub-files %r, now %r" % (where, sorted(slots_before), sorted(slots_after)))
    for slot in slots_before:
        compare(slots_before[slot], slots_after[slot], texts, "%s/sub-file %d" % (where, slot),
                header=(slot == HEADER_SLOT and where == "root"))


def main(argv):
    if len(argv) != 8:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after, xml_path = argv[1:4]
    texts = argv[4:8]
    try:
        compare(dump(before), dump(after), texts, "root", header=False)
        # A text value follows its count element as 'text'.
        shown = "".join(ET.parse(xml_path).getroot().itertext())
        for text in texts:
            if "'%s'" % text not in shown:
                raise Mismatch("the XML dump does not show %r" % text)
    except Mismatch as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
