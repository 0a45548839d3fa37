#!/usr/bin/python3
"""Writes raw scanner files (.zm, ZEMF) with struct and NumPy, independently of the C++ reader.

    make_zm.py fixtures OUTDIR
        the fixture set (every file version and kind, the reader's edge cases and
        refused files) plus OUTDIR/manifest.json, which lists for every file either
        what a reader must find or the exception it must raise.
    make_zm.py scan OUT [--kind quick|4x4|8x8] [--version V] [--records N]
                        [--checksum good|bad|zero] [--checksum-form meta|idsc|data]
                        [--index-break K] [--nan-temperature K] [--fpga TEXT]
                        [--production valid|invalid|none] [--no-previews]
                        [--expect OUT.json]
        one scan with the given knobs; --expect writes its expectation.

Radar and control samples follow sample_value() below (its text is in the
manifest as "sampleFormula"): a reader that swaps an axis, sweep, channel,
sample or record gets other numbers. Record 0 of a sweep only gives the first
index, so A-scan a of a read sweep is record a + 1.
"""
import argparse
import json
import os
import struct
import sys

import numpy as np

from fixture_manifest import error, truncate_to, write_fixtures

VERSIONS = ["0.1.0.2", "0.2.0.0", "0.2.0.1", "0.2.0.2", "0.2.0.3"]
LATEST = VERSIONS[-1]
FPGA_VERSIONS = ["1.2.2", "2.2.0", "3.0.0", "3.1.2", "3.2.0", "3.3.0"]
KINDS = {"quick": ("QuickScanRecording", 1, 1), "4x4": ("ImageScan4x4", 2, 4), "8x8": ("ImageScan8x8", 3, 8)}
CHANNEL_KEYS = {"TX3RX3": 0, "TX3RX2": 1, "TX3RX1": 2, "TX2RX3": 3, "TX2RX2": 4,
                "TX2RX1": 5, "TX1RX3": 6, "TX1RX2": 7, "TX1RX1": 8}
NINE = ["TX1RX1", "TX1RX2", "TX1RX3", "TX2RX1", "TX2RX2", "TX2RX3", "TX3RX1", "TX3RX2", "TX3RX3"]
FIVE = ["TX1RX1", "TX2RX1", "TX2RX2", "TX2RX3", "TX3RX3"]
CTRL_KEY = 9  # only inside sample_value(): the control channel
SAMPLES = 200
RUN_BYTES = SAMPLES * 2
BLOCK_HEADER = 16
SAMPLE_FORMULA = ("int16 wrap of ((axis*8 + sweep-1)*10 + channel)*331 + sample*17 + record*3;"
                  " axis X=0, Y=1; sweep from 1; channel = key, 9 for CTRL; A-scan a is record a+1")
EM_NAMES = ["X1P", "X1N", "Z1P", "Z1N", "X2P", "X2N", "Z2P", "Z2N", "X3P", "X3N", "Z3P", "Z3N", "X4P", "X4N"]
DUMP_BYTES = 7920


def head_bytes(version, quick):
    """Bytes of the record head before the first block header."""
    if version == "0.1.0.2":
        return 4 if quick else 8
    return 16 if quick else 20


def record_channels(version):
    return FIVE if version == "0.2.0.3" else NINE


def run_offsets(version, quick):
    """Byte offset of every run (radar channels in record order, then CTRL) and the record size."""
    head = head_bytes(version, quick)
    runs = len(record_channels(version)) + 1
    offsets = [head + BLOCK_HEADER * (j // 2 + 1) + RUN_BYTES * j for j in range(runs)]
    size = head + (runs // 2) * (BLOCK_HEADER + 2 * RUN_BYTES)
    return offsets, size


def sample_value(axis, sweep, channel, sample, record):
    value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 + sample * 17 + record * 3
    return np.int16(np.uint16(value % 65536).view(np.int16))


def run_samples(axis, sweep, channel, record):
    s = np.arange(SAMPLES, dtype=np.int64)
    value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 + s * 17 + record * 3
    return (value % 65536).astype(np.uint16).view(np.int16)


def temperature_quarters(axis, sweep, record):
    """The delay temperature in quarter degrees; below zero for some records."""
    return (axis * 8 + sweep) * 3 + (record % 7) * 5 - 20


def em_values(axis, sweep, record):
    base = ((axis * 8 + sweep) * 1000 + record) * 20
    return [base + j - 150000 if j % 2 else -(base + j) for j in range(20)]


class Sweep:
    def __init__(self, axis, number, records, reversed_=False):
        self.axis = axis
        self.number = number
        self.records = records
        self.reversed = reversed_
        self.index_break = None   # record whose index breaks the sequence
        self.index_jump = 2       # what the breaking record adds to its predecessor's index
        self.nan_record = None    # record whose temperature word has bit 0 clear
        self.first_index = 100 if not reversed_ else 30000
        self.indices = None       # explicit indices, overriding the above

    def index_of(self, r):
        if self.indices is not None:
            return self.indices[r]
        step = -1 if self.reversed else 1
        index = self.first_index + step * r
        if self.index_break is not None and r >= self.index_break:
            index += step * (self.index_jump - 1)
        return index

    def position_of(self, r):
        return -7 * r if self.reversed else 7 * r

    def taken(self, cap):
        count = min(self.records, cap)
        taken = 0
        broken = False
        if count < 2:
            return 0, False, count
        direction = -1 if self.index_of(1) < self.index_of(0) else 1
        for r in range(1, count):
            if self.index_of(r) - self.index_of(r - 1) != direction:
                broken = True
                break
            taken += 1
        return taken, broken, count


class Scan:
    def __init__(self, name, version=LATEST, kind="4x4", records=6):
        self.name = name
        self.version = version
        self.kind = kind
        subtype, _, grid = KINDS[kind]
        self.subtype = subtype
        self.filetype = subtype
        self.fpga = "3.3.0"
        self.x = [Sweep(0, n + 1, records + n) for n in range(grid)]
        self.y = [] if kind == "quick" else [Sweep(1, n + 1, records + 2 * n, reversed_=n % 2 == 1)
                                             for n in range(grid)]
        self.empty_y = set()            # Y sweep numbers stored with length 0
        self.checksum = "good"
        self.checksum_form = "data"
        self.production = "valid"
        self.previews = True
        self.header = None               # replaces the 12 header bytes
        self.source = "Talvo KD 700 Scanner"
        self.sample_time = 48.5
        self.sample_distance = 4.75
        self.track_distance = 31.5
        self.permittivity = 7.25
        self.em_sensor = {"Data": "YData", "Contrast": 7, "Processing": "on"}
        self.distances = [10, -20]
        self.start = "Top-Right" if kind != "quick" else "Right-Left"
        self.mutate = None
        self.error = None
        self.starts_count = None         # how many start entries the description lists
        self.limit = False
        self.description_override = {}  # data description members replaced after layout

    # ---------------------------------------------------------------- content
    def record_bytes(self, sweep, r):
        quick = self.kind == "quick"
        offsets, size = run_offsets(self.version, quick)
        record = bytearray(b"\xee" * size)
        struct.pack_into("<h", record, 0, sweep.index_of(r))
        if not quick:
            struct.pack_into("<BBBB", record, 2, sweep.number, sweep.axis, 1 if sweep.reversed else 0, 3)
        names = record_channels(self.version)
        for name, offset in zip(names, offsets):
            record[offset:offset + RUN_BYTES] = run_samples(sweep.axis, sweep.number, CHANNEL_KEYS[name], r).tobytes()
        control = run_samples(sweep.axis, sweep.number, CTRL_KEY, r).copy()
        raw = control.view(np.uint16)
        status = 0x5A000000 + r
        raw[20], raw[21] = status & 0xFFFF, status >> 16
        position = np.array([sweep.position_of(r)], dtype="<i4").view(np.uint16)
        raw[32], raw[33] = position[0], position[1]
        em = np.array(em_values(sweep.axis, sweep.number, r), dtype="<i4").view(np.uint16)
        raw[100:140] = em
        word = (temperature_quarters(sweep.axis, sweep.number, r) << 5) & 0xFFFF
        if sweep.nan_record != r:
            word |= 1
        else:
            word &= ~1
        raw[196 if self.fpga == "1.2.2" else 194] = word
        record[offsets[-1]:offsets[-1] + RUN_BYTES] = control.tobytes()
        return bytes(record)

    def sweep_bytes(self, sweep):
        return b"".join(self.record_bytes(sweep, r) for r in range(sweep.records))

    def production_dump(self):
        dump = bytearray(DUMP_BYTES)
        struct.pack_into("<III", dump, 0, 0xC0FFEE, DUMP_BYTES, 14 if self.production == "valid" else 13)
        for i in range(14):
            struct.pack_into("<H", dump, 48 + 2 * i, 60000 + i * 17)
        for k in range(9):
            empty = ((np.arange(SAMPLES) * 13 + k * 101) % 4000 - 2000).astype("<i2")
            obj = ((np.arange(SAMPLES) * 29 + k * 7) % 6000 - 3000).astype("<i2")
            dump[84 + 400 * k:84 + 400 * (k + 1)] = empty.tobytes()
            dump[3692 + 400 * k:3692 + 400 * (k + 1)] = obj.tobytes()
            struct.pack_into("<f", dump, 7292 + 4 * k, 0.5 + 0.125 * k)
        return bytes(dump)

    def calibration(self):
        if self.production != "valid":
            return None
        dump = self.production_dump()
        rf = {}
        for k, name in enumerate(NINE):
            empty = np.frombuffer(dump, dtype="<i2", count=SAMPLES, offset=84 + 400 * k)
            obj = np.frombuffer(dump, dtype="<i2", count=SAMPLES, offset=3692 + 400 * k)
            rf[name] = {"Factor": struct.unpack_from("<f", dump, 7292 + 4 * k)[0],
                        "Samples": {"Empty": empty.tolist(), "Object": obj.tolist()}}
        em = {name: struct.unpack_from("<H", dump, 48 + 2 * i)[0] for i, name in enumerate(EM_NAMES)}
        return {"RF": rf, "EM": em}

    def preview(self, edge):
        return bytes([0x89]) + b"PNG" + bytes((edge * 7 + i) % 256 for i in range(edge * 3))

    # ------------------------------------------------------------------ forms
    def metadata_document(self):
        raw_data = {"Attributes": {"SampleTimeActual": self.sample_time, "SampleDistance": self.sample_distance,
                                   "TrackDistance": self.track_distance},
                    "Properties": {"DateTime": "2026-12-01 08:15", "StartPoint": self.start,
                                   "ScanDirection": self.start, "StartDirection": self.start}}
        meta = {"Attributes": {"MeasuringSubType": self.subtype},
                "MeasurementSource": {"Attributes": {"SourceName": "KD 700", "SerialNum": "123",
                                                     "VersionNumbers": {"FPGA_SW": self.fpga,
                                                                        "ApplicationSW": "2.9.12"}}},
                "RawData": raw_data}
        document = {"Measuring": {"MetaData": meta},
                    "Hardware": {"AssemblyList": {"Board": "B-7", "Revision": 4}},
                    "Version": "1.1.7",
                    "UserSettings": {
                        "Application": {"Processing": {"Permittivity": self.permittivity, "TimeZero": 3},
                                        "Visualization": {"Common": {"EMSensor": self.em_sensor},
                                                          "CrossSections": {"Contrast": 5}}},
                        "Information": {"Name": "Wall " + self.name, "Comment": "generated"},
                        "Markers": {"Distances": {"Color": "#00ff00",
                                                  "Values": self.distances},
                                    "DepthCalibration": {"Depth": 42}}}}
        if self.version == "0.2.0.0":
            # The form's own RawData wins over the stale one inside MetaData.
            document["Measuring"]["RawData"] = raw_data
            meta["RawData"] = {"Attributes": {"SampleTimeActual": 11, "SampleDistance": 12, "TrackDistance": 13}}
        return document

    def layout(self):
        """The payload bytes and the data description."""
        payload = bytearray(b"PAD!" * 4)
        description = {}

        def place(data):
            start = len(payload)
            payload.extend(data)
            return start

        if self.kind == "quick":
            data = self.sweep_bytes(self.x[0])
            description["QuickScanRecordingStart"] = place(data)
            description["QuickScanRecordingLength"] = len(data)
        else:
            for axis, sweeps in (("X", self.x), ("Y", self.y)):
                starts, lengths, counts = [], [], []
                for sweep in sweeps:
                    empty = axis == "Y" and sweep.number in self.empty_y
                    data = b"" if empty else self.sweep_bytes(sweep)
                    starts.append(place(data))
                    lengths.append(len(data))
                    counts.append(0 if empty else sweep.records)
                if self.starts_count is not None:
                    starts = starts[:self.starts_count] if self.starts_count <= len(starts) else \
                        starts + [starts[-1]] * (self.starts_count - len(starts))
                description["ImageScanStarts" + axis] = starts
                description["ImageScanLengths" + axis] = lengths
                description["ImageScanNumSamples" + axis] = counts
        if self.previews:
            for edge in (32, 96):
                image = self.preview(edge)
                description["Image%dX%dStart" % (edge, edge)] = place(image)
                description["Image%dX%dSize" % (edge, edge)] = len(image)
        if self.production != "none":
            dump = self.production_dump()
            description["SPIProductionDataDumpStart"] = place(dump)
            description["SPIProductionDataDumpSize"] = len(dump)
        if self.version == "0.1.0.2":
            description["Filetype"] = self.filetype
        description.update(self.description_override)
        return bytes(payload), description

    def stored_checksum(self, form, data):
        value = int(np.frombuffer(data, dtype=np.uint8).sum(dtype=np.uint64)) & 0xFFFFFFFF
        if self.checksum_form != form or self.checksum == "good":
            return value
        return 0 if self.checksum == "zero" else (value + 1) & 0xFFFFFFFF

    @staticmethod
    def chunk(tag, data):
        return tag + struct.pack("<I", len(data)) + data

    def json_form(self, form, value):
        text = json.dumps(value, indent=2).encode("utf-8")
        body = self.chunk(b"TENC", b"UTF-8\0") + self.chunk(b"CS32", struct.pack("<I", self.stored_checksum(
            form.decode().lower(), text))) + self.chunk(b"JSON", text + b"\0")
        return self.chunk(b"FORM", form + self.chunk(b"PROP", b"INFO" + body))

    def data_form(self, payload):
        properties = self.chunk(b"PROP", b"INFO" + self.chunk(b"CS32", struct.pack(
            "<I", self.stored_checksum("data", payload))))
        return self.chunk(b"FORM", b"DATA" + properties + self.chunk(b"DATA", payload))

    def file_bytes(self):
        payload, description = self.layout()
        sensor = self.chunk(b"PROP", b"INFO" + self.chunk(b"DSRC", self.source.encode() + b"\0") +
                            self.chunk(b"VERS", self.version.encode() + b"\0"))
        body = b"SENS" + sensor + self.json_form(b"META", self.metadata_document()) + \
            self.json_form(b"IDSC", description) + self.data_form(payload)
        header = self.header if self.header is not None else b"ZEMF\x00\x00" + b"10" + struct.pack("<I", len(body) + 12)
        return header + body

    def write(self, path):
        with open(path, "wb") as out:
            out.write(self.file_bytes())
        if self.mutate:
            self.mutate(path)

    # ------------------------------------------------------------ expectation
    def expected_sweep(self, sweep, cap, empty):
        if empty:
            return {"axis": sweep.axis, "number": sweep.number, "placeholder": True}
        taken, broken, count = sweep.taken(cap)
        temps = [temperature_quarters(sweep.axis, sweep.number, r) * 0.25 for r in range(1, taken + 1)]
        nan = sweep.nan_record is not None and 1 <= sweep.nan_record <= taken
        state = "empty" if taken == 0 else "sequence_overrun" if broken else \
            "sample_overrun" if taken > 60000 else "ok"
        positions = [sweep.position_of(r) for r in range(1, taken + 1)]
        smallest = min([0] + [p for p in positions if p < 0])
        largest = max([0] + [p for p in positions if p >= 0])
        direction = -1 if count >= 2 and sweep.index_of(1) < sweep.index_of(0) else 1
        has_em = FPGA_VERSIONS.index(self.fpga) >= 2
        return {"axis": sweep.axis, "number": sweep.number, "aScans": taken, "dataState": state,
                "reversed": -smallest > largest or direction == -1,
                "meanDelayTemperature": None if taken == 0 or nan else sum(temps) / taken,
                "temperatures": [None if nan and r == sweep.nan_record else t
                                 for r, t in zip(range(1, taken + 1), temps)],
                "emRecords": taken if has_em else 0,
                "expectedAScanCount": count,
                "sequences": [taken + 1] + ([1] if broken else []) if count else [0]}

    def expectation(self):
        if self.error:
            return {"file": self.name + ".zm", "error": self.error}
        _, kind, grid = KINDS[self.kind]
        cap = {"quick": 2040, "4x4": 160, "8x8": 280}[self.kind] if self.limit else 1 << 62
        sweeps_x = [self.expected_sweep(s, cap, False) for s in self.x]
        sweeps_y = [self.expected_sweep(s, cap, s.number in self.empty_y) for s in self.y]
        if self.starts_count is not None:
            count = min(grid, self.starts_count)
            sweeps_x, sweeps_y = sweeps_x[:count], sweeps_y[:count]
        sample_time = self.sample_time
        return {
            "file": self.name + ".zm", "version": self.version, "kind": kind, "limit": self.limit,
            "channels": record_channels(self.version), "fpga": self.fpga,
            "sampleTime": sample_time, "sampleDistance": self.sample_distance,
            "trackDistance": self.track_distance, "permittivity": self.permittivity,
            "calibration": self.calibration(),
            "productionDataBytes": 0 if self.production == "none" else DUMP_BYTES,
            "previews": {str(e): len(self.preview(e)) for e in (32, 96)} if self.previews else {},
            "emProc": {"data": {"Standard": "standard", "XData": "x", "YData": "y"}.get(
                self.em_sensor.get("Data"), "standard"),
                "contrast": self.em_sensor.get("Contrast", 0) / 10, "visible": self.em_sensor.get("Processing") == "on"},
            "migrated": self.version != "0.1.0.2",
            "distances": self.distances,
            "sweeps": {"X": sweeps_x, "Y": sweeps_y},
        }


def fixture_set():
    fixtures = []
    kinds = ["quick", "4x4", "8x8"]
    for version in VERSIONS:
        for kind in kinds:
            scan = Scan("v%s_%s" % (version, kind), version, kind)
            scan.fpga = FPGA_VERSIONS[(VERSIONS.index(version) + kinds.index(kind)) % len(FPGA_VERSIONS)]
            fixtures.append(scan)

    # Sweep reading: index sequences, temperatures, EM, directions.
    broken = Scan("index_break", LATEST, "4x4")
    broken.x[1].index_break = 3
    broken.y[2].index_break = 1  # the second record breaks: nothing taken
    fixtures.append(broken)
    wrap = Scan("index_wrap", LATEST, "quick")
    wrap.x[0].indices = [32765, 32766, 32767, -32768, -32767, -32766]
    fixtures.append(wrap)
    same = Scan("index_repeat", LATEST, "quick")
    same.x[0].indices = [3, 3, 4, 5, 6, 7]
    fixtures.append(same)
    nan = Scan("nan_temperature", LATEST, "4x4")
    nan.x[0].nan_record = 2
    nan.y[1].nan_record = 0  # record 0 is never taken: its temperature does not count
    fixtures.append(nan)
    fpga1 = Scan("fpga_1_2_2", "0.2.0.1", "quick")
    fpga1.fpga = "1.2.2"
    fixtures.append(fpga1)
    one = Scan("one_record", LATEST, "quick", records=1)
    fixtures.append(one)
    empty_y = Scan("empty_image_sweep", LATEST, "4x4")
    empty_y.empty_y = {2}
    fixtures.append(empty_y)
    many_starts = Scan("starts_six_of_four", LATEST, "4x4")
    many_starts.starts_count = 6
    fixtures.append(many_starts)
    few_starts = Scan("starts_three_of_four", LATEST, "4x4")
    few_starts.starts_count = 3
    fixtures.append(few_starts)
    limited = Scan("limited_4x4", "0.2.0.2", "4x4", records=162)
    limited.limit = True
    fixtures.append(limited)

    # Checksums, production data, previews.
    for form in ("meta", "idsc", "data"):
        zero = Scan("zero_checksum_" + form, LATEST, "4x4")
        zero.checksum, zero.checksum_form = "zero", form
        fixtures.append(zero)
    invalid_dump = Scan("invalid_production", LATEST, "quick")
    invalid_dump.production = "invalid"
    fixtures.append(invalid_dump)
    bare = Scan("no_production_no_previews", LATEST, "quick")
    bare.production = "none"
    bare.previews = False
    fixtures.append(bare)
    # Record counts are only compared in debug mode.
    counts = Scan("record_count_mismatch", LATEST, "4x4")
    counts.description_override["ImageScanNumSamplesY"] = [6, 8, 10, 11]
    fixtures.append(counts)
    no_em = Scan("no_em_settings", LATEST, "quick")
    no_em.em_sensor = {}
    fixtures.append(no_em)

    # Files that a reader must refuse, with the exception it must raise.
    body_length = struct.pack("<I", 25)
    refused = [
        # Opening picks the reader by the leading text, so a file without "ZEMF" never reaches it.
        ("bad_magic", lambda s: setattr(s, "header", b"ZEMG\0\0" + b"10" + body_length),
         error("Exception", "Unknown file type")),
        ("bad_format_mark", lambda s: setattr(s, "header", b"ZEMF\0\0" + b"11" + body_length),
         error("InvalidScannerFileException", "File is not a ZEMF")),
        ("short_length_field", lambda s: setattr(s, "header", b"ZEMF\0\0" + b"10" + struct.pack("<I", 24)),
         error("InvalidScannerFileException", "File is not a ZEMF")),
        ("foreign_source", lambda s: setattr(s, "source", "XTalvo KD 700"),
         error("InvalidScannerFileException", "Scanner file not recorded by a Talvo KD 700 device")),
        ("unsupported_version", lambda s: setattr(s, "version", "0.2.0.4"),
         error("InvalidScannerFileVersionException",
               "Unsupported scanner file (.zm) version: 0.2.0.4\nLatest supported version is: 0.2.0.3\n")),
        ("bad_checksum_meta", lambda s: (setattr(s, "checksum", "bad"), setattr(s, "checksum_form", "meta")),
         error("Exception", "Invalid checksum in scanner file")),
        ("bad_checksum_idsc", lambda s: (setattr(s, "checksum", "bad"), setattr(s, "checksum_form", "idsc")),
         error("Exception", "Invalid checksum in scanner file")),
        ("bad_checksum_data", lambda s: (setattr(s, "checksum", "bad"), setattr(s, "checksum_form", "data")),
         error("Exception", "Invalid checksum in scanner file")),
        ("unknown_kind", lambda s: setattr(s, "subtype", "XImageScan4x4"), error("InvalidScannerFileException",
                                                                                  "Unknown scan type")),
        ("unknown_fpga", lambda s: setattr(s, "fpga", "9.9.9"),
         error("InvalidScannerFileException", "Unsupported FPGA version")),
        ("truncated_payload", lambda s: setattr(s, "mutate", truncate_to(9000)),
         error("InvalidScannerFileException", None)),
        ("truncated_header", lambda s: setattr(s, "mutate", truncate_to(30)),
         error("InvalidScannerFileException", None)),
        # Sizes from the description that the file cannot hold fail before anything is allocated; a
        # cut file and a number member holding text are damaged files like any other.
        ("dump_beyond_file", lambda s: s.description_override.update(SPIProductionDataDumpSize=2**31 - 1),
         error("InvalidScannerFileException", None)),
        ("preview_beyond_file", lambda s: s.description_override.update(Image96X96Start=2**40),
         error("InvalidScannerFileException", None)),
        ("start_overflows", lambda s: s.description_override.update(SPIProductionDataDumpStart=2**63 - 1),
         error("InvalidScannerFileException", None)),
        ("sweep_beyond_file", lambda s: s.description_override.update(ImageScanLengthsX=[2468 * 500000] * 4),
         error("InvalidScannerFileException", None)),
        ("odd_sweep_length", lambda s: s.description_override.update(ImageScanLengthsX=[2469] * 4),
         error("InvalidScannerFileException", "Total size of samples is not a multiple of single sample size")),
        ("sample_time_text", lambda s: setattr(s, "sample_time", "fast"),
         error("InvalidScannerFileException", None)),
        ("starts_not_array", lambda s: s.description_override.update(ImageScanStartsY=7),
         error("InvalidScannerFileException", "Unknown data description in JSON")),
    ]
    for name, change, expected in refused:
        scan = Scan(name, LATEST, "4x4")
        change(scan)
        scan.error = expected
        fixtures.append(scan)
    empty_quick = Scan("empty_quick_sweep", LATEST, "quick", records=0)
    empty_quick.error = error("InvalidScannerFileException", "Empty sweep not allowed")
    fixtures.append(empty_quick)
    return fixtures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    fixtures = sub.add_parser("fixtures")
    fixtures.add_argument("outdir")
    one = sub.add_parser("scan")
    one.add_argument("out")
    one.add_argument("--kind", choices=sorted(KINDS), default="8x8")
    one.add_argument("--version", choices=VERSIONS, default=LATEST)
    one.add_argument("--records", type=int, default=6)
    one.add_argument("--checksum", choices=["good", "bad", "zero"], default="good")
    one.add_argument("--checksum-form", choices=["meta", "idsc", "data"], default="data")
    one.add_argument("--index-break", type=int, help="record of the first X sweep whose index breaks the sequence")
    one.add_argument("--nan-temperature", type=int, help="record of the first X sweep without a valid temperature")
    one.add_argument("--fpga", default="3.3.0")
    one.add_argument("--production", choices=["valid", "invalid", "none"], default="valid")
    one.add_argument("--no-previews", action="store_true")
    one.add_argument("--expect", help="also write the expectation as JSON here")
    args = parser.parse_args()

    if args.command == "fixtures":
        write_fixtures(args.outdir, fixture_set(), ".zm", SAMPLE_FORMULA)
        return 0
    scan = Scan(os.path.splitext(os.path.basename(args.out))[0], args.version, args.kind, args.records)
    for sweep in scan.x + scan.y:
        sweep.records = args.records
    scan.checksum, scan.checksum_form = args.checksum, args.checksum_form
    scan.x[0].index_break = args.index_break
    scan.x[0].nan_record = args.nan_temperature
    scan.fpga = args.fpga
    scan.production = args.production
    scan.previews = not args.no_previews
    scan.write(args.out)
    if args.expect:
        with open(args.expect, "w", encoding="utf-8") as out:
            json.dump(scan.expectation(), out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
