#!/usr/bin/python3
"""Reads a VKF file with nothing but the struct module, checks the layout rules
that every file this system writes keeps, and prints a readable dump.

Usage: vkf_dump.py FILE

Exit status 0 with the dump on stdout; 1 with the first broken rule on stderr.
Written from the file format alone, so that the C++ writer is checked against
a reader it does not share code with.
"""
import struct
import sys

MAGIC = b"TALVORZ5"
NAMES = {1: "BYTE", 2: "SBYTE", 3: "UNDEFINED", 4: "ASCII", 5: "UTF8", 6: "SHORT", 7: "SSHORT",
         8: "LONG", 9: "SLONG", 10: "FRACTION", 11: "RATIONAL", 12: "SRATIONAL", 13: "FLOAT",
         14: "DOUBLE", 15: "DATACHUNKS", 16: "VARCONTAINER"}
SIZES = {1: 1, 2: 1, 3: 1, 4: 1, 5: 1, 6: 2, 7: 2, 8: 4, 9: 4, 10: 4, 11: 8, 12: 8, 13: 4, 14: 8,
         15: 24, 16: 1}
FORMATS = {1: "B", 2: "b", 6: "H", 7: "h", 8: "I", 9: "i", 10: "HH", 11: "II", 12: "ii", 13: "f",
           14: "d"}
SUBFILE_TAG = 255
RAWDATA_TAG = 287
SCANTYPE_TAG = 254
NO_SCAN_TYPE = 9999


class FormatError(Exception):
    pass


def check(condition, message):
    if not condition:
        raise FormatError(message)


def is_inline(value_type, count):
    return (1 <= value_type <= 5 and count <= 4) or (6 <= value_type <= 9 and count == 1)


class Stream:
    """One header and its directory chain, between base and end of the file."""

    def __init__(self, data, base, end, depth):
        check(depth < 32, "streams nested too deep")
        check(base + 16 <= end <= len(data), "stream header at %d outside its bounds" % base)
        self.data, self.base, self.end, self.depth = data, base, end, depth
        header = data[base:base + 16]
        check(header[:8] == MAGIC, "bad magic at %d" % base)
        order = header[8:10]
        check(order in (b"II", b"MM"), "bad byte order %r" % order)
        self.order = order.decode()
        self.endian = "<" if order == b"II" else ">"
        self.version = header[10:12].decode("ascii", "replace")
        (self.first,) = struct.unpack(self.endian + "I", header[12:16])
        self.lines = []

    def unpack(self, fmt, offset):
        size = struct.calcsize(self.endian + fmt)
        check(self.base + offset + size <= self.end, "read past the stream at %d" % offset)
        return struct.unpack_from(self.endian + fmt, self.data, self.base + offset)

    def emit(self, indent, text):
        self.lines.append(" " * (self.depth * 4 + indent) + text)

    def dump(self):
        self.emit(0, "stream %s version %s" % (self.order, self.version))
        seen = set()
        offset, index = self.first, 0
        while offset:
            check(offset not in seen, "directory chain loops at %d" % offset)
            check(offset % 2 == 0, "directory at odd offset %d" % offset)
            seen.add(offset)
            (count,) = self.unpack("H", offset)
            check(count > 0, "empty directory at %d" % offset)
            self.emit(1, "dir %d" % index)
            previous_tag = 0
            for i in range(count):
                tag, value_type, n = self.unpack("HHI", offset + 2 + 12 * i)
                field = offset + 2 + 12 * i + 8
                check(tag > previous_tag, "tags not ascending at %d" % tag)
                previous_tag = tag
                self.entry(tag, value_type, n, field)
            (offset,) = self.unpack("I", offset + 2 + 12 * count)
            index += 1
        return self.lines

    def value_bytes(self, value_type, n, field):
        """The value's bytes, checking inline zero fill and out-of-line padding."""
        size = n * SIZES[value_type]
        if n == 0:
            if value_type not in (15, 16):
                check(self.unpack("I", field)[0] == 0, "count 0 with a value field")
            return b""
        if is_inline(value_type, n):
            raw = self.data[self.base + field:self.base + field + 4]
            check(all(b == 0 for b in raw[size:]), "inline value not zero-filled")
            return raw[:size]
        (where,) = self.unpack("I", field)
        check(where % 2 == 0, "value at odd offset %d" % where)
        check(self.base + where + size <= self.end, "value at %d past the stream" % where)
        if size % 2:
            check(self.base + where + size < self.end and self.data[self.base + where + size] == 0,
                  "missing pad byte after the value at %d" % where)
        return self.data[self.base + where:self.base + where + size]

    def show(self, value_type, raw, n):
        if value_type in (4, 5):
            check(raw[-1:] == b"\0", "text without its NUL")
            return '"%s"' % raw[:-1].decode("utf-8", "backslashreplace")
        if value_type == 3:
            return raw.hex()
        fmt = FORMATS[value_type]
        values = struct.unpack(self.endian + fmt * n, raw)
        if len(fmt) == 2:
            return " ".join("%s/%s" % values[k:k + 2] for k in range(0, len(values), 2))
        return " ".join(repr(v) for v in values)

    def entry(self, tag, value_type, n, field):
        check(1 <= value_type <= 16, "tag %d has value type %d" % (tag, value_type))
        prefix = "tag %d %s %d" % (tag, NAMES[value_type], n)
        raw = self.value_bytes(value_type, n, field)
        if value_type == 15:
            self.emit(2, prefix)
            self.descriptors(tag, raw, n)
        elif value_type == 16:
            self.emit(2, prefix + " = " + self.container(raw))
        elif n == 0:
            self.emit(2, prefix)
        else:
            self.emit(2, prefix + " = " + self.show(value_type, raw, n))

    def descriptors(self, tag, raw, n):
        check(tag in (SUBFILE_TAG, RAWDATA_TAG), "chunk descriptors under tag %d" % tag)
        for k in range(n):
            offset, length, index, kind, count, dtag, dtype = struct.unpack_from(
                self.endian + "IIIIIHH", raw, 24 * k)
            if tag == SUBFILE_TAG:
                check(length > 0 and offset > 0, "empty sub-file descriptor %d" % k)
                nested = Stream(self.data, self.base + offset, self.base + offset + length, self.depth + 1)
                lines = nested.dump()
                check(kind == nested.scan_type(), "sub-file %d names scan type %d" % (index, kind))
                self.emit(3, "subfile slot %d scantype %d" % (index, kind))
                self.lines.extend(lines)
            elif (offset, length, index, kind, count, dtag, dtype) == (0, 0, 0, 0, 0, 0, 0):
                self.emit(3, "record none")
            else:
                check(dtag == RAWDATA_TAG, "raw-data descriptor names tag %d" % dtag)
                check(1 <= dtype <= 16, "raw-data value type %d" % dtype)
                head = "record %d kind %d sub %d %s %d" % (index, kind >> 16, kind & 0xFFFF, NAMES[dtype], count)
                if length == 0:
                    check(is_inline(dtype, count) or count == 0, "record %d stored nowhere" % index)
                    self.emit(3, head + " (not stored)")
                    continue
                size = count * SIZES[dtype]
                check(length == size + size % 2, "record %d length %d for %d bytes" % (index, length, size))
                check(offset % 2 == 0 and self.base + offset + length <= self.end, "record %d outside" % index)
                body = self.data[self.base + offset:self.base + offset + size]
                if dtype == 16:
                    self.emit(3, head + " = " + self.container(body))
                else:
                    self.emit(3, head + " = " + self.show(dtype, body, count))

    def container(self, raw):
        position = 0

        def take(fmt):
            nonlocal position
            size = struct.calcsize(self.endian + fmt)
            check(position + size <= len(raw), "container ends early")
            values = struct.unpack_from(self.endian + fmt, raw, position)
            position += size
            return values

        (sections,) = take("I")
        shown = []
        for _ in range(sections):
            items, mode = take("IH")
            check(mode in (0, 1), "container mode %d" % mode)
            (size,) = take("I") if mode == 0 else (None,)
            texts = []
            for _ in range(items):
                length = size if mode == 0 else take("I")[0]
                check(position + length <= len(raw), "container item past its end")
                item = raw[position:position + length]
                position += length
                if length % 2:
                    check(position < len(raw) and raw[position] == 0, "container item without pad")
                    position += 1
                texts.append(item.split(b"\0", 1)[0].decode("utf-8", "backslashreplace"))
            shown.append("[" + ", ".join(texts) + "]")
        check(position == len(raw), "container has %d bytes left over" % (len(raw) - position))
        return "[" + ", ".join(shown) + "]"

    def scan_type(self):
        """The value of tag 254 in the first directory, as the writer names it."""
        if not self.first:
            return NO_SCAN_TYPE
        (count,) = self.unpack("H", self.first)
        for i in range(count):
            tag, value_type, n = self.unpack("HHI", self.first + 2 + 12 * i)
            if tag == SCANTYPE_TAG and value_type == 8 and n == 1:
                return self.unpack("I", self.first + 2 + 12 * i + 8)[0]
        return NO_SCAN_TYPE


def parse_directory(lines, at):
    """One directory of dumped lines, lines[at] being its 'dir' line: its tags
    as {tag: value as printed}, its sub-files as {slot: the nested stream's
    lines} and the words of each of its record lines."""
    depth = len(lines[at]) - len(lines[at].lstrip())
    tags, slots, records = {}, {}, []
    i = at + 1
    while i < len(lines):
        line = lines[i]
        indent = len(line) - len(line.lstrip())
        words = line.split()
        if indent <= depth:
            break
        if indent == depth + 1 and words[0] == "tag":
            tags[int(words[1])] = line.split(" = ", 1)[1] if " = " in line else ""
        elif words[0] == "subfile":
            slot = int(words[2])
            nested_start = i + 1
            i += 1
            while i < len(lines) and len(lines[i]) - len(lines[i].lstrip()) > indent:
                i += 1
            slots[slot] = lines[nested_start:i]
            continue
        elif words[0] == "record":
            records.append(words)
        i += 1
    return tags, slots, records


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        lines = Stream(data, 0, len(data), 0).dump()
    except (FormatError, struct.error) as error:
        print("%s: %s" % (argv[1], error), file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
