#!/usr/bin/env python3
"""Writes MT40 memory images (.BAR) and block-scan bundles (.BST) for tests.

An independent writer of the device's layout: 49152-byte images whose every
multi-byte field is big-endian, with the checksum (the 16-bit sum of the bytes
at offsets 2 to 49132) in the first word; a bundle is a 32-byte header
("BST1", little-endian member count and nine grid positions, "TALVO AG")
followed by the member images.

Usage: make_bar.py OUTDIR   (writes the fixture set listed in FIXTURES)

The images carry an MT40 knowledge base of 11 diameters and 12 depths whose
table value m for depth k and diameter j is 100 m + 10 k + j / 10, line or
trace samples of (index * 7) mod 4096 - 2048, serial number 1234 and the
texts below; each fixture changes what its name says.
"""
import os
import struct
import sys

SIZE = 49152
CHECKSUM_LAST = 49132
DIAMETERS = [6, 8, 10, 12, 14, 16, 20, 25, 28, 30, 36]
DEPTHS = [5, 10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120]
LOCATION = b"Br\xfccke Nord"  # ISO 8859-1
OPERATOR = b"J. M\xfcller"
COMMENT = b"Deck 2, Feld 4"


class Image:
    def __init__(self, quick=False):
        self.data = bytearray(SIZE)
        self.quick = quick
        self.put("B", 10, len(DIAMETERS))
        self.put("B", 11, len(DEPTHS))
        for j, d in enumerate(DIAMETERS):
            self.put(">f", 12 + 4 * j, d)
            self.data[60 + 7 * j:60 + 7 * j + 7] = ("%dmm" % d).encode().ljust(7, b"\0")
        for k, d in enumerate(DEPTHS):
            self.put(">f", 144 + 4 * k, d)
        nd, nk = len(DIAMETERS), len(DEPTHS)
        for m in range(4):
            for k in range(nk):
                for j in range(nd):
                    self.put(">f", 204 + 4 * ((m * nk + k) * nd + j), 100 * m + 10 * k + j / 10)
        self.put(">f", 3084, 0.75)
        self.put(">f", 3088, 2.5)
        for i in range(28):
            self.put(">f", 3092 + 4 * i, 1 + i / 4)
        self.put("B", 3204, 9)
        self.put(">H", 3206, 1234)
        self.data[3208:3211] = bytes([3, 4, 5])
        self.put(">H", 3240, 42)
        # 17.06.1995 08:05
        self.data[3242:3248] = bytes([17, 6, 95, 8, 5, 0])
        self.put("B", 3249, 1 if quick else 0)
        self.text(3276, 30, LOCATION)
        self.text(3306, 30, OPERATOR)
        self.text(3336, 256, COMMENT)
        if quick:
            self.put("B", 3248, 3)
            self.put(">H", 3250, 5000)
            self.data[3252:3255] = bytes([7, 4, 9])
            self.put(">H", 3256, 0x1234)
            self.data[3262:3264] = bytes([1, 6])
            count = 19998
        else:
            self.put("B", 3248, 3)
            for line, length in enumerate([400, 390, 380, 370, 400, 10, 1, 0]):
                self.put(">H", 3250 + 2 * line, length)
                self.put("B", 3266 + line, line % 2)
            self.data[4046:4048] = bytes([1, 5])
            count = 8 * 7 * 400
        for i in range(count):
            self.put(">h", 4096 + 2 * i, (i * 7) % 4096 - 2048)

    def put(self, fmt, offset, value):
        struct.pack_into(fmt, self.data, offset, value)

    def text(self, offset, width, value):
        self.data[offset:offset + width] = value.ljust(width, b" ")

    def checksum(self):
        return sum(self.data[2:CHECKSUM_LAST + 1]) & 0xFFFF

    def bytes(self, checksum_delta=0):
        struct.pack_into(">H", self.data, 0, (self.checksum() + checksum_delta) & 0xFFFF)
        return bytes(self.data)


def bundle(members, positions, count=None):
    entries = list(positions) + [0] * (9 - len(positions))
    header = b"BST1" + struct.pack("<H9H", len(members) if count is None else count, *entries) + b"TALVO AG"
    assert len(header) == 32
    return header + b"".join(members)


def image_with(**changes):
    image = Image(quick=changes.pop("quick", False))
    for offset, value in changes.get("bytes", {}).items():
        image.data[offset] = value
    for offset, value in changes.get("words", {}).items():
        image.put(">H", offset, value)
    for offset, (width, value) in changes.get("texts", {}).items():
        image.data[offset:offset + width] = value
    return image


def fixtures():
    image = Image().bytes()
    quick = Image(quick=True)
    yield "image.BAR", image
    yield "quick.BAR", quick.bytes()
    # Preset flag set with a preset code 3: tag 288 gets 2.
    yield "quick-preset.BAR", image_with(quick=True, bytes={3258: 1, 3259: 3}).bytes()
    # Preset flag set without a code: the device's diameter 4 gives 3.
    yield "quick-preset-device.BAR", image_with(quick=True, bytes={3258: 1, 3259: 0}).bytes()
    yield "checksum-low.BAR", Image().bytes(checksum_delta=-1)
    yield "short.BAR", image[:SIZE - 1]
    yield "century-0-year-95.BAR", image_with(bytes={3244: 95, 3247: 0}).bytes()
    yield "century-0-year-5.BAR", image_with(bytes={3244: 5, 3247: 0}).bytes()
    yield "century-20-year-95.BAR", image_with(bytes={3244: 95, 3247: 20}).bytes()
    yield "location-blank.BAR", image_with(texts={3276: (30, b" " * 30)}).bytes()
    yield "location-bell.BAR", image_with(texts={3276: (30, b"\x07Halle 5".ljust(30, b" "))}).bytes()
    yield "number-12345.BAR", image_with(words={3240: 12345}).bytes()
    yield "aci.BAR", image_with(bytes={4048: 1}).bytes()
    yield "quick.BAR", quick.bytes()
    second = image_with(words={3240: 43}).bytes()
    yield "bundle.BST", bundle([image, second], [1, 5])
    yield "bundle-1-5-7.BST", bundle([image, second], [1, 5, 7])
    yield "bundle-cut.BST", bundle([image, second[:20000]], [1, 5], count=2)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in fixtures():
        with open(os.path.join(sys.argv[1], name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
