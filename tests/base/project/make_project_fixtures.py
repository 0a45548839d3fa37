#!/usr/bin/python3
"""Writes the project-model fixtures with the scan generators in tools/.

    make_project_fixtures.py TOOLS OUTDIR

OUTDIR/scans: device-style scan files whose metadata carry the recording date,
scan number, serial number and measurement type, with real PNG previews of the
given edges, and one with a WAV audio comment made by Python's wave module.
OUTDIR/raw: a raw scanner file and a copy cut short.
"""
import io
import os
import struct
import sys
import wave
import zlib


def png(edge, grey):
    """A grey square PNG of edge pixels, written from the PNG layout."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([grey]) * edge for _ in range(edge))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", edge, edge, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def wav():
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", (i * 97) % 4000 - 2000) for i in range(800)))
    return out.getvalue()


def main():
    tools, outdir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, tools)
    import make_zm
    import make_zscan

    class ProjectScan(make_zscan.Fixture):
        def __init__(self, name, measurement, serial, number, date, edges, information):
            super().__init__(name, kind="quick" if measurement.startswith("Quick") else "4x4", samples=8, ascans=4)
            self.measurement, self.serial, self.number, self.date = measurement, serial, number, date
            self.previews = {edge: png(edge, edge) for edge in edges}
            self.information = information

        def metadata(self):
            meta = super().metadata()
            properties = meta["RawData"]["Properties"]
            if self.date is not None:
                properties["DateTime"] = self.date
            if self.number is not None:
                properties["ScanNumber"] = self.number
            meta["MeasurementSource"]["Attributes"]["SerialNum"] = self.serial
            meta["MeasurementType"] = {"Value": self.measurement}
            return meta

    scans = os.path.join(outdir, "scans")
    raw = os.path.join(outdir, "raw")
    os.makedirs(scans, exist_ok=True)
    os.makedirs(raw, exist_ok=True)
    # file, measurement type, serial, number, date, preview edges, information
    table = [
        ("RS_123456789_000012", "ImageScan4x4", "123.456.789", 12, "2021-03-04 05:06:07", [32, 48, 96],
         {"ScanName": "RS_123456789_000012", "Comment": "first"}),
        ("RS_123456789_000013_Wall", "ImageScan4x4", "123456789", 13, "2021-03-04 05:07", [32, 48],
         {"ScanName": "RS_123456789_000013_Wall", "Comment": "gr\u00fcn"}),
        ("RQ_123456789_000014", "QuickScanRecording", "123456789", 14, "not a date", [32], {}),
        ("MyScan", "ImageScan8x8", "123456789", 15, None, [], {"ScanName": "Mine"}),
    ]
    for name, measurement, serial, number, date, edges, information in table:
        ProjectScan(name, measurement, serial, number, date, edges, information).write(
            os.path.join(scans, name + ".zscan"))
    # Members of the wrong JSON type where the listing looks.
    odd = ProjectScan("RS_123456789_000017", "ImageScan4x4", "", None, None, [48], {"ScanName": 7, "Comment": ["x"]})
    odd_metadata = odd.metadata

    def wrong_types():
        meta = odd_metadata()
        meta["RawData"]["Properties"].update(DateTime=20210304, ScanNumber="17")
        meta["MeasurementSource"] = {"Attributes": {"SerialNum": 5}}
        meta["MeasurementType"] = {"Value": 5}
        return meta
    odd.metadata = wrong_types
    odd.write(os.path.join(scans, "RS_123456789_000017.zscan"))
    spoken = ProjectScan("RS_123456789_000016", "ImageScan4x4", "123456789", 16, "2021-03-04 05:09:00", [96], {})
    spoken.audio = wav()
    spoken.write(os.path.join(scans, "RS_123456789_000016.zscan"))
    with open(os.path.join(scans, "comment.wav"), "wb") as out:
        out.write(spoken.audio)

    good = os.path.join(raw, "RS_123456789_000020.zm")
    make_zm.Scan("RS_123456789_000020", kind="quick").write(good)
    with open(good, "rb") as f:
        data = f.read()
    with open(os.path.join(raw, "truncated.zm"), "wb") as out:
        out.write(data[:len(data) // 2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
