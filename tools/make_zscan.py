#!/usr/bin/python3
"""Writes small .zscan scan files with h5py and NumPy, independently of the C++ writer.

    make_zscan.py fixtures OUTDIR
        the fixture set (one file per format version, the reader's edge cases and
        broken files) plus OUTDIR/manifest.json, which lists for every file either
        the values a reader must find or the exception it must raise.
    make_zscan.py scan OUT [--kind quick|4x4|8x8] [--samples N] [--ascans N]
                           [--version V] [--sample-time PS] [--sample-distance MM]
                           [--track-distance MM] [--permittivity E]
                           [--delay-temperature C|none] [--start TEXT] [--markers]
                           [--comment TEXT] [--date "YYYY-MM-DD HH:MM:SS"]
        one well-formed scan, for benchmarks and for opening tests: the delay-line
        temperature is the same in every A-scan (none: no temperature records),
        the start text is the image scan's start corner or the quick scan's
        direction as the device writes it. --markers stores two drill holes and
        two annotations inside the scanned area (see placed_markers()) instead
        of the fixtures' markers. --comment replaces the scan's comment, --date
        stores the recording's date and time as the device writes them.

B-scan samples follow sample_value() below (also written into the manifest as
"sampleFormula"), so a reader test can tell a swapped axis, sweep, channel,
sample or A-scan from the right one. Every other stored number is distinct from
the reader's defaults for the same reason.
"""
import argparse
import json
import os
import sys

import h5py
import numpy as np

from fixture_manifest import error, truncate_to, write_fixtures

VERSIONS = [
    "1.0.0.0", "1.0.0.1", "1.0.1.0", "1.0.2.0", "1.0.3.0", "1.0.3.1", "1.0.3.2",
    "1.0.3.3", "1.0.3.4", "1.1.3.0", "2.0.0.0", "2.0.1.0", "2.1.0.0",
]
LATEST = VERSIONS[-1]
# Files older than this keep the sweep direction below "Properties" and the
# state under "DataState" instead of "HDF::DataState".
FIRST_FLAT_SWEEP_ENTRY = "1.0.3.0"

USER_BLOCK = 512
MAGIC = b"Talvo Measuring"
CHANNELS = {0: "TX3RX3", 1: "TX3RX2", 2: "TX3RX1", 3: "TX2RX3", 4: "TX2RX2",
            5: "TX2RX1", 6: "TX1RX3", 7: "TX1RX2", 8: "TX1RX1"}
TRACK_CHANNELS = [8, 5, 4, 3, 0]
CTRL_KEY = 9  # only inside sample_value(): the control channel
KINDS = {"quick": ("QuickScanRecording", 1, 1), "4x4": ("ImageScan4x4", 2, 4),
         "8x8": ("ImageScan8x8", 3, 8)}
SAMPLE_FORMULA = ("int16 wrap of ((axis*8 + sweep-1)*10 + channel)*331 + sample*17 + ascan*3;"
                  " axis X=0, Y=1; channel = key, 9 for CTRL")

SENSOR_TEMP = np.dtype([("Temp_Delay", "<f4"), ("Temp_Board", "<f4"), ("SampleTimeActual", "<f4")])
EM_FIELDS = ["S1_X_re", "S1_X_im", "S1_Z_re", "S1_Z_im", "S2_X_re", "S2_X_im", "S2_Z_re",
             "S2_Z_im", "S3_X_re", "S3_X_im", "S3_Z_re", "S3_Z_im", "S4_X_re", "S4_X_im",
             "T_X1Z1", "T_Z1X2", "T_X2Z2", "T_Z2X3", "T_X3Z3", "T_Z3X4"]
SENSOR_EM = np.dtype([("Status", "<u4")] + [(name, "<i4") for name in EM_FIELDS])
DATA_STATES = ["unknown", "empty", "sample_overrun", "sequence_overrun", "ok"]


def sample_value(axis, sweep, channel, sample, ascan):
    value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 + sample * 17 + ascan * 3
    return np.int16(np.uint16(value % 65536).view(np.int16))


def bscan(axis, sweep, channel, samples, ascans):
    s = np.arange(samples, dtype=np.int64)[:, None]
    a = np.arange(ascans, dtype=np.int64)[None, :]
    value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 + s * 17 + a * 3
    return (value % 65536).astype(np.uint16).view("<i2")


def temp_delay(axis, sweep, ascan):
    return np.float32(20.0 + axis * 10 + sweep + 0.25 * ascan)


def placed_markers(kind, length):
    """Two drill holes and two annotations (X, Y, Z in mm), at a quarter and
    three quarters of the scanned length (length mm for a quick scan, the grid
    for image scans), as the device stores markers set on the wall."""
    if kind != "quick":
        length = {"4x4": 600.0, "8x8": 1200.0}[kind]
    across = 0.0 if kind == "quick" else length
    drillholes = {"Color": "#ff8000", "Values": [
        {"X": 0.25 * length, "Y": 0.375 * across, "Diameter": 12, "Depth": 40, "SafetyMarginDiameter": 1,
         "SafetyMarginDepth": 2, "Annotation": "hole one"},
        {"X": 0.75 * length, "Y": 0.625 * across, "Diameter": 8, "Depth": 30, "SafetyMarginDiameter": 0,
         "SafetyMarginDepth": 0, "Annotation": "hole two"}]}
    annotations = {"Color": "#ff00ff", "Values": [
        {"X": 0.375 * length, "Y": 0.25 * across, "Z": 60, "Annotation": "note one", "User": "tester",
         "Category": "c", "Date": "2024-01-02"},
        {"X": 0.625 * length, "Y": 0.75 * across, "Z": 120, "Annotation": "note two", "User": "tester",
         "Category": "c", "Date": "2024-01-03"}]}
    return drillholes, annotations


def utf8_type(nbytes):
    """Fixed-length, null-terminated UTF-8 string type exactly as long as the text."""
    t = h5py.h5t.C_S1.copy()
    t.set_size(max(nbytes, 1))
    t.set_strpad(h5py.h5t.STR_NULLTERM)
    t.set_cset(h5py.h5t.CSET_UTF8)
    return t


def string_attribute(obj, name, text):
    data = text.encode("utf-8")
    t = utf8_type(len(data))
    space = h5py.h5s.create(h5py.h5s.SCALAR)
    attr = h5py.h5a.create(obj.id, name.encode(), t, space)
    attr.write(np.array(data or b"\0", dtype="S%d" % max(len(data), 1)), mtype=t)


def string_dataset(group, name, text):
    data = text.encode("utf-8")
    t = utf8_type(len(data))
    space = h5py.h5s.create(h5py.h5s.SCALAR)
    dset = h5py.h5d.create(group.id, name.encode(), t, space)
    dset.write(h5py.h5s.ALL, h5py.h5s.ALL, np.array(data or b"\0", dtype="S%d" % max(len(data), 1)),
               mtype=t)


def json_dataset(group, name, value):
    # Styled, indented output like the system's own JSON writer.
    string_dataset(group, name, json.dumps(value, indent=3, ensure_ascii=False, sort_keys=True) + "\n")


def byte_dataset(group, name, data):
    array = np.frombuffer(bytes(data), dtype="<u1")
    group.create_dataset(name, data=array, chunks=(len(array),), compression="gzip",
                         compression_opts=6)


def bscan_dataset(group, name, array):
    group.create_dataset(name, data=array, chunks=array.shape, compression="gzip",
                         compression_opts=6)


def scan_properties_type():
    """The 44-byte scan record of the oldest format."""
    t = h5py.h5t.create(h5py.h5t.COMPOUND, 44)
    text = h5py.h5t.C_S1.copy()
    text.set_size(32)
    t.insert(b"DateTime", 0, text)
    t.insert(b"ScanNumber", 32, h5py.h5t.NATIVE_UINT32)
    corner = h5py.h5t.enum_create(h5py.h5t.NATIVE_INT32)
    for index, name in enumerate([b"TopLeft", b"TopRight", b"BottomRight", b"BottomLeft"]):
        corner.enum_insert(name, index)
    t.insert(b"StartPoint", 36, corner)
    t.insert(b"Permittivity", 40, h5py.h5t.NATIVE_FLOAT)
    return t


def sweep_properties_type():
    """The 36-byte sweep record of the oldest format."""
    t = h5py.h5t.create(h5py.h5t.COMPOUND, 36)
    text = h5py.h5t.C_S1.copy()
    text.set_size(16)
    t.insert(b"ScanDirection", 0, text)
    t.insert(b"StartTime", 16, text)
    t.insert(b"Duration", 32, h5py.h5t.NATIVE_UINT32)
    return t


def record_dataset(group, name, htype, raw):
    space = h5py.h5s.create_simple((1,))
    dset = h5py.h5d.create(group.id, name.encode(), htype, space)
    dset.write(h5py.h5s.ALL, h5py.h5s.ALL, np.frombuffer(raw, dtype="V%d" % len(raw)), mtype=htype)


def padded(text, size):
    return text.encode("ascii").ljust(size, b"\0")


class Sweep:
    """What one sweep group holds, and what a reader must make of it."""

    def __init__(self, axis, number, samples, ascans, reversed_=False, state="ok"):
        self.axis, self.number, self.samples, self.ascans = axis, number, samples, ascans
        self.reversed, self.state = reversed_, state
        self.temperatures = True
        self.fixed_delay = None  # one delay-line temperature for every A-scan
        self.em = True
        self.em_values = None  # (ascans, 20) int32 values of EM_FIELDS replacing the default pattern
        self.channels = list(TRACK_CHANNELS)
        self.extra_channels = []  # channel keys stored but never read
        self.diagn = None
        self.group_name = str(number)
        self.short_channel = None  # a channel that lacks the last A-scan

    def direction(self):
        return "Right-Left" if self.reversed else "Left-Right"

    def delay(self, ascan):
        if self.fixed_delay is not None:
            return np.float32(self.fixed_delay)
        return temp_delay(self.axis, self.number, ascan)

    def write(self, axis_group, version):
        group = axis_group.create_group(self.group_name)
        for key in self.channels + self.extra_channels:
            ascans = self.ascans - 1 if key == self.short_channel else self.ascans
            bscan_dataset(group, CHANNELS[key], bscan(self.axis, self.number, key, self.samples, ascans))
        bscan_dataset(group, "CTRL", bscan(self.axis, self.number, CTRL_KEY, self.samples, self.ascans))
        if self.temperatures:
            temps = np.zeros(self.ascans, dtype=SENSOR_TEMP)
            temps["Temp_Delay"] = [self.delay(a) for a in range(self.ascans)]
            temps["Temp_Board"] = 30.5 + self.number
            temps["SampleTimeActual"] = 48.5
            group.create_dataset("SensorTemp", data=temps)
        if self.em:
            em = np.zeros(self.ascans, dtype=SENSOR_EM)
            em["Status"] = np.arange(self.ascans) + 7
            for index, name in enumerate(EM_FIELDS):
                if self.em_values is not None:
                    em[name] = self.em_values[:, index]
                else:
                    em[name] = (self.axis * 100000 + self.number * 1000 + index * 10
                                + np.arange(self.ascans)) * (-1 if index % 2 else 1)
            group.create_dataset("SensorEM", data=em)
        if version == "1.0.0.0":
            raw = padded(self.direction(), 16) + padded("12:00:0%d" % self.number, 16) \
                + np.uint32(1000 + self.number).tobytes()
            record_dataset(group, "Properties", sweep_properties_type(), raw)

    def metadata_entry(self, version):
        if version < FIRST_FLAT_SWEEP_ENTRY:
            entry = {"Properties": {"ScanDirection": self.direction()}, "DataState": self.state}
        else:
            entry = {"ScanDirection": self.direction(), "HDF::DataState": self.state}
        if self.diagn is not None:
            entry["DiagnInfo"] = self.diagn
        return entry

    def expected(self, limit):
        ascans = min(self.ascans, limit) if limit else self.ascans
        mean = None
        if self.temperatures:
            mean = 0.0
            for i in range(self.ascans):
                mean = (float(self.delay(i)) + mean * i) / (i + 1)
        return {"number": self.number, "ascans": ascans, "samples": self.samples,
                "reversed": self.reversed, "meanDelayTemperature": mean,
                "emRecords": self.ascans if self.em else 0}


class Fixture:
    """One scan file: its layout choices and the values a reader must find in it."""

    def __init__(self, name, version=LATEST, kind="4x4", samples=16, ascans=12, growth=1):
        """Sweep n of X holds ascans + growth*n A-scans, of Y ascans + 2*growth*n."""
        self.name, self.version, self.kind = name, version, kind
        self.subtype = KINDS[kind][0]
        per_axis = KINDS[kind][2]
        self.x = [Sweep(0, n, samples, ascans + growth * n, reversed_=(n % 2 == 0))
                  for n in range(1, per_axis + 1)]
        self.y = [] if kind == "quick" else [Sweep(1, n, samples, ascans + 2 * growth * n)
                                             for n in range(1, per_axis + 1)]
        self.user_block_text = "Converted by Fixture V%s" % version
        self.user_block_override = None
        self.sample_time, self.sample_distance, self.track_distance = 48.5, 4.75, 31.25
        self.permittivity = 5.5
        self.start_point_text = "TopRight" if kind != "quick" else None
        self.scan_direction_text = "Bottom-Up" if kind == "quick" else None
        self.startup_tests = [{"PeakPos": 3}, {"EMSensor": None}, {"EMSensor": 0}]
        self.application = {"Processing": {"Permittivity": self.permittivity, "Gain": 12},
                            "Visualization": {"Palette": "grey"}}
        self.information = {"ScanName": "Fixture %s ü" % version, "Comment": "made by make_zscan.py"}
        self.drillholes = {"Color": "#ff0000", "Values": [
            {"X": 10.5, "Y": 20.25, "Diameter": 12, "Depth": 40, "SafetyMarginDiameter": 1,
             "SafetyMarginDepth": 2, "Annotation": "hole one"},
            None,
            {"X": -3, "Y": 7, "Diameter": 8, "Depth": 30, "SafetyMarginDiameter": 0,
             "SafetyMarginDepth": 0, "Annotation": "hole two"}]}
        self.annotations = {"Color": "#00ff00", "Values": [
            {"X": 1, "Y": 2, "Z": 3, "Annotation": "note", "User": "tester", "Category": "c",
             "Date": "2024-01-02"}]}
        self.distances = {"Color": "#0000ff", "Values": [10.5, -3, 250]}
        self.depth_calibration = {"Calibrated": True, "Position": [1, 2], "Parameters": {"v": 0.1}}
        self.modules = {"visu": {"viewMode": "3D"},
                        "em": {"proc": {"data": "x", "mode": "filtered", "contrast": 0.3},
                               "visu": {"visible": True, "opacity": 0.75, "removeBackground": True}}}
        self.expected_modules = {"viewMode": "3D", "data": "x", "mode": "filtered", "contrast": 0.3,
                                 "visible": True, "opacity": 0.75, "removeBackground": True}
        self.previews = {32: bytes([32]) * 3 + b"thirty-two", 48: bytes(range(48)), 96: b"ninety-six" * 5}
        self.snapshots = {}
        self.audio = None
        self.calibration = {"RF": {"TX1RX1": {"Factor": 1.5}}, "EM": {"X1P": 4}}
        self.production = bytes(range(200))
        self.raw_attributes = True
        self.scan_properties = True
        self.subtype_attribute = True
        self.mutate = None  # a callable (path) that damages the written file
        self.expected_kind = KINDS[kind][1]
        # The oldest format has no MetaData, so the start point falls back to the kind's first.
        if version == "1.0.0.0":
            self.expected_start_point = 1 if kind == "quick" else 5
        else:
            self.expected_start_point = 4 if kind == "quick" else 6
        self.error = None
        self.x_group = True
        self.y_group = kind != "quick"
        self.limit = None
        self.expected_x_override = None
        self.expected_y_override = None
        self.expected_em_passed = True
        self.expected_overrides = {}
        self.metadata_extra = {}
        self.recorded = None

    def metadata(self):
        raw = {"Attributes": {"SampleTimeActual": self.sample_time, "SampleDistance": self.sample_distance,
                              "TrackDistance": self.track_distance, "LengthUnit": "mm"},
               "SystemStatus": {"StartupTests": self.startup_tests},
               "Properties": {}}
        if self.start_point_text is not None:
            raw["Properties"]["StartPoint"] = self.start_point_text
        if self.scan_direction_text is not None:
            raw["Properties"]["ScanDirection"] = self.scan_direction_text
        if self.recorded is not None:
            raw["Properties"]["DateTime"] = self.recorded
        raw["X"] = {sweep.group_name: sweep.metadata_entry(self.version) for sweep in self.x}
        if self.y:
            raw["Y"] = {sweep.group_name: sweep.metadata_entry(self.version) for sweep in self.y}
        meta = {"Attributes": {"MeasuringSubType": self.subtype},
                "MeasurementSource": {"Attributes": {"VersionNumbers": {"ApplicationSW": "V 2.9.10"}}},
                "MeasurementType": {"Value": "ImageScan"},
                "RawData": raw}
        meta.update(self.metadata_extra)
        return meta

    def write(self, path):
        with h5py.File(path, "w", userblock_size=USER_BLOCK, libver=("earliest", "v108")) as f:
            string_attribute(f, "BaseType", "Sensing")
            string_attribute(f, "MeasuringType", "GroundPenetratingRadar")
            if self.subtype_attribute:
                string_attribute(f, "MeasuringSubType", self.subtype)
            string_attribute(f, "MeasuringSource", "Talvo KD 700")
            string_attribute(f, "Version", self.version)
            string_attribute(f, "InformationURL", "https://example.com/kd700")
            measuring = f.create_group("Measuring")
            raw = measuring.create_group("RawData")
            if self.version == "1.0.0.0":
                self.write_oldest_raw_attributes(raw)
            else:
                self.write_documents(f, measuring)
            for axis_name, sweeps, present in (("X", self.x, self.x_group), ("Y", self.y, self.y_group)):
                if not present:
                    continue
                axis = raw.create_group(axis_name)
                for sweep in sweeps:
                    sweep.write(axis, self.version)
            images = f.create_group("Images")
            for edge, data in self.previews.items():
                byte_dataset(images, "%dx%d" % (edge, edge), data)
        with open(path, "r+b") as out:
            if self.user_block_override is not None:
                out.write(self.user_block_override)
            else:
                out.write(MAGIC + b"\0" + self.user_block_text.encode("utf-8")[:USER_BLOCK - 16])
        if self.mutate:
            self.mutate(path)

    def write_oldest_raw_attributes(self, raw):
        if self.raw_attributes:
            for name, value in (("SampleTimeActual", self.sample_time), ("SampleDistance", self.sample_distance),
                                ("TrackDistance", self.track_distance)):
                raw.attrs.create(name, np.float32(value), dtype=np.float32)
        if self.scan_properties:
            raw_record = padded("2009-05-15 12:00", 32) + np.uint32(42).tobytes() \
                + np.int32(1).tobytes() + np.float32(self.permittivity).tobytes()
            record_dataset(raw, "Properties", scan_properties_type(), raw_record)

    def write_documents(self, f, measuring):
        json_dataset(measuring, "MetaData", self.metadata())
        hardware = f.create_group("Hardware")
        json_dataset(hardware, "AssemblyList", {"Board": "fixture"})
        byte_dataset(hardware, "ProductionData", self.production)
        json_dataset(hardware, "Calibration", self.calibration)
        settings = f.create_group("UserSettings")
        json_dataset(settings, "Application", self.application)
        json_dataset(settings, "Information", self.information)
        json_dataset(settings, "Modules", self.modules)
        markers = settings.create_group("Markers")
        json_dataset(markers, "Annotations", self.annotations)
        json_dataset(markers, "DepthCalibration", self.depth_calibration)
        json_dataset(markers, "Distances", self.distances)
        json_dataset(markers, "Drillholes", self.drillholes)
        if self.snapshots:
            snapshots = settings.create_group("Snapshots")
            for name, application in self.snapshots.items():
                snap = snapshots.create_group(name)
                json_dataset(snap, "Application", application)
                snap_markers = snap.create_group("Markers")
                json_dataset(snap_markers, "DepthCalibration", {"Calibrated": False})
                json_dataset(snap_markers, "Drillholes", {"Color": "", "Values": [{"X": 1, "Y": 1}]})
                json_dataset(snap_markers, "Distances", {"Color": "", "Values": []})
                json_dataset(snap_markers, "Annotations", {"Color": "", "Values": []})
        if self.audio is not None:
            byte_dataset(settings, "AudioComment", self.audio)

    def expectation(self):
        if self.error:
            return {"file": self.name + ".zscan", "error": self.error}
        oldest = self.version == "1.0.0.0"
        limit = self.limit
        expected = {
            "version": self.version,
            "kind": self.expected_kind,
            "startPoint": self.expected_start_point,
            "sampleTime": self.sample_time if not oldest or self.raw_attributes else 50.0,
            "sampleDistance": self.sample_distance if not oldest or self.raw_attributes else 5.0,
            "trackDistance": self.track_distance if not oldest or self.raw_attributes else 30.0,
            "permittivity": self.permittivity if not oldest or self.scan_properties else 6.3,
            "settingsWritable": not oldest,
            "emStartupTestsPassed": self.expected_em_passed,
            "scanName": "" if oldest else self.information.get("ScanName", "") if isinstance(
                self.information, dict) else "",
            "previews": {str(edge): data.hex() for edge, data in sorted(self.previews.items())},
            "x": self.expected_x_override if self.expected_x_override is not None
            else [s.expected(limit) for s in self.x],
            "y": self.expected_y_override if self.expected_y_override is not None
            else [s.expected(limit) for s in self.y],
            "dataStates": {"X": [s.state for s in self.x], "Y": [s.state for s in self.y]},
        }
        if not oldest:
            expected["drillholes"] = sum(1 for v in self.drillholes.get("Values", []) if v) \
                if isinstance(self.drillholes, dict) else 0
            expected["drillholeColor"] = self.drillholes.get("Color", "") if isinstance(self.drillholes, dict) else ""
            expected["annotations"] = len(self.annotations["Values"])
            expected["distances"] = self.distances["Values"]
            expected["modules"] = self.expected_modules
            expected["snapshots"] = sorted(self.snapshots)
            expected["application"] = self.application
        expected.update(self.expected_overrides)
        if self.limit:
            expected["limitAScans"] = True
        return {"file": self.name + ".zscan", "expect": expected}


def to_variable_length(path):
    """Rewrites texts as h5py writes them by default: variable-length strings."""
    with h5py.File(path, "r+") as f:
        for name in ("Version", "MeasuringSubType"):
            text = f.attrs[name].decode("utf-8")
            del f.attrs[name]
            f.attrs[name] = text
        for name in ("Measuring/MetaData", "UserSettings/Information"):
            text = f[name][()].decode("utf-8")
            del f[name]
            f.create_dataset(name, data=text, dtype=h5py.string_dtype())


def fixture_set():
    fixtures = []
    kinds = ["4x4", "quick", "8x8"]
    for index, version in enumerate(VERSIONS):
        fixture = Fixture("v" + version, version, kinds[index % 3])
        if version == "1.0.3.1":
            fixture.x[1].state = "sample_overrun"
        if version == "1.0.3.0":
            fixture.x[0].state = "sequence_overrun"
        fixtures.append(fixture)

    for kind in ("quick", "8x8"):
        fixtures.append(Fixture("latest_" + kind, LATEST, kind))

    rich = Fixture("latest_rich", LATEST, "4x4")
    rich.snapshots = {"2024-01-02 10:00:00": {"Processing": {"Permittivity": 7}},
                      "2024-01-02 11:30:00": {"Processing": {"Permittivity": 8}}}
    rich.audio = b"RIFF" + bytes(range(60))
    rich.x[0].diagn = {"aScanSegmentCount": 6, "aScanStructSize": 2468, "aScanSampleCount": 200,
                       "expectedAScanCount": 13, "postConvEMSampleCount": 13,
                       "postConvRadarSampleCounts": [{"first": 0, "second": 13}],
                       "aScanSequences": [{"fileOffset": 4096, "aScanCount": 14, "indicesOK": True}]}
    rich.x[1].diagn = {"aScanStructSize": 4084}  # no required first member: state becomes "unknown"
    rich.x[1].state = "ok"
    rich.expected_overrides["dataStatesRead"] = {"X": ["ok", "unknown", "ok", "ok"], "Y": ["ok"] * 4}
    rich.x[2].temperatures = False
    rich.x[3].em = False
    rich.x[0].extra_channels = [7, 6, 2, 1]
    fixtures.append(rich)

    oldest_defaults = Fixture("v1.0.0.0_defaults", "1.0.0.0", "4x4")
    oldest_defaults.raw_attributes = False
    oldest_defaults.scan_properties = False
    fixtures.append(oldest_defaults)

    no_permittivity = Fixture("v1.0.0.1_no_permittivity", "1.0.0.1", "quick")
    del no_permittivity.application["Processing"]["Permittivity"]
    no_permittivity.permittivity = 0.0  # a missing member reads as 0 when no defaults file supplies it
    fixtures.append(no_permittivity)

    variable = Fixture("variable_length_strings", LATEST, "4x4")
    variable.mutate = to_variable_length
    fixtures.append(variable)

    em_failed = Fixture("em_startup_failed", LATEST, "4x4")
    em_failed.startup_tests = [{"EMSensor": 0}, {"EMSensor": 1}, {"EMSensor": None}]
    em_failed.expected_em_passed = False
    fixtures.append(em_failed)

    subtype_quick = Fixture("unknown_subtype_no_y", LATEST, "quick")
    subtype_quick.subtype = "Something"
    fixtures.append(subtype_quick)

    for name, x_count, y_count, kind in (("unknown_subtype_8_8", 8, 8, 3), ("unknown_subtype_4_3", 4, 3, 2)):
        fixture = Fixture(name, LATEST, "8x8")
        fixture.subtype = "Scan"
        fixture.x, fixture.y = fixture.x[:x_count], fixture.y[:y_count]
        fixture.expected_kind = kind
        per_axis = 8 if kind == 3 else 4
        fixture.expected_x_override = [s.expected(None) for s in fixture.x]
        fixture.expected_y_override = [s.expected(None) for s in fixture.y] + \
            [None] * (per_axis - len(fixture.y))
        fixtures.append(fixture)

    empty_axis = Fixture("empty_y_axis", LATEST, "4x4")
    empty_axis.y = []
    empty_axis.expected_y_override = [{"number": 1, "ascans": 1, "samples": 200, "reversed": False,
                                       "meanDelayTemperature": None, "emRecords": 0, "zero": True}, None, None, None]
    fixtures.append(empty_axis)

    long_quick = Fixture("quick_long", LATEST, "quick", samples=4, ascans=2100)
    long_quick.limit = 2040
    fixtures.append(long_quick)

    odd_json = Fixture("odd_user_settings", LATEST, "4x4")
    odd_json.information = [1, 2]
    odd_json.drillholes = [{"X": 1, "Y": 2}]
    odd_json.modules = {"em": {"proc": {"data": "z"}}}
    odd_json.expected_modules = {"viewMode": None, "data": "standard", "mode": "standard", "contrast": 0.6,
                                 "visible": False, "opacity": 1.0, "removeBackground": False}
    odd_json.expected_overrides["scanName"] = ""
    fixtures.append(odd_json)

    # Files that a reader must refuse, with the exception it must raise.
    refused = [
        ("bad_user_block", lambda f: setattr(f, "user_block_override", b"Talvo MeasuringX\0"),
         error("InvalidHdfFileException", "Invalid user block")),
        ("unsupported_version", lambda f: setattr(f, "version", "3.0.0.0"),
         error("InvalidHdfFileVersionException",
               "Unsupported KD 700 file (.zscan) version: 3.0.0.0\nLatest supported version is: 2.1.0.0\n")),
        ("no_subtype_attribute", lambda f: setattr(f, "subtype_attribute", False),
         error("InvalidHdfFileException", None)),
        ("missing_channel", lambda f: f.x[2].channels.remove(4), error("InvalidHdfFileException", None)),
        ("inconsistent_ascans", lambda f: setattr(f.x[1], "short_channel", 0),
         error("InconsistentDataException", "Number of A-scans per B-scan within a sweep is not consistent")),
        ("drillhole_diameter_text", lambda f: f.drillholes["Values"][0].__setitem__("Diameter", "big"),
         error("InvalidHdfFileException", None)),
        ("sample_time_text", lambda f: setattr(f, "sample_time", "fast"), error("InvalidHdfFileException", None)),
        ("sweep_group_zero", lambda f: setattr(f.x[0], "group_name", "0"), error("InvalidHdfFileException", None)),
        ("sweep_group_ninth", lambda f: setattr(f.x[3], "group_name", "9"), error("InvalidHdfFileException", None)),
        ("truncated_half", lambda f: setattr(f, "mutate", truncate_to(4000)), error("InvalidHdfFileException", None)),
        ("not_hdf5", lambda f: setattr(f, "mutate", truncate_to(USER_BLOCK)),
         error("InvalidHdfFileException", "Not a valid HDF5 file")),
    ]
    for name, change, expected in refused:
        fixture = Fixture(name, LATEST, "4x4")
        change(fixture)
        fixture.error = expected
        fixtures.append(fixture)
    return fixtures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    fixtures = sub.add_parser("fixtures")
    fixtures.add_argument("outdir")
    scan = sub.add_parser("scan")
    scan.add_argument("out")
    scan.add_argument("--kind", choices=sorted(KINDS), default="8x8")
    scan.add_argument("--samples", type=int, default=200)
    scan.add_argument("--ascans", type=int, default=280)
    scan.add_argument("--version", choices=VERSIONS, default=LATEST)
    scan.add_argument("--sample-time", type=float)
    scan.add_argument("--sample-distance", type=float)
    scan.add_argument("--track-distance", type=float)
    scan.add_argument("--permittivity", type=float)
    scan.add_argument("--delay-temperature")
    scan.add_argument("--start")
    scan.add_argument("--markers", action="store_true")
    scan.add_argument("--comment")
    scan.add_argument("--date")
    args = parser.parse_args()
    if args.command == "fixtures":
        write_fixtures(args.outdir, fixture_set(), ".zscan", SAMPLE_FORMULA)
    else:
        fixture = Fixture(os.path.splitext(os.path.basename(args.out))[0], args.version, args.kind,
                          args.samples, args.ascans, growth=0)
        if args.sample_time is not None:
            fixture.sample_time = args.sample_time
        if args.sample_distance is not None:
            fixture.sample_distance = args.sample_distance
        if args.track_distance is not None:
            fixture.track_distance = args.track_distance
        if args.permittivity is not None:
            fixture.permittivity = args.permittivity
            fixture.application["Processing"]["Permittivity"] = args.permittivity
        for sweep in fixture.x + fixture.y:
            if args.delay_temperature == "none":
                sweep.temperatures = False
            elif args.delay_temperature is not None:
                sweep.fixed_delay = float(args.delay_temperature)
        if args.start is not None:
            if args.kind == "quick":
                fixture.scan_direction_text = args.start
            else:
                fixture.start_point_text = args.start
        if args.comment is not None:
            fixture.information["Comment"] = args.comment
        fixture.recorded = args.date
        if args.markers:
            fixture.drillholes, fixture.annotations = placed_markers(
                args.kind, args.ascans * fixture.sample_distance)
        fixture.write(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
