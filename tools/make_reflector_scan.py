#!/usr/bin/python3
"""Writes an image or quick scan (.zscan) of concrete with buried reflectors,
recorded in the device's own geometry.

    make_reflector_scan.py OUT [--kind quick|4x4|8x8] [--start TEXT] [--reversed none|alternate|all]
                           [--target points|point|bar-x|bar-y] [--samples N] [--ascans N]
                           [--manifest FILE] [--comment TEXT] [--cursor-on-reflector]

Every track records a strong negative direct wave at the top of each A-scan and,
for each reflector, a Ricker pulse delayed by the two-way travel time from the
antenna to the nearest point of the reflector: the diffraction hyperbolas that
migration focuses back into points. The file layout is make_zscan.py's; only
the samples, the geometry and the start differ.

Geometry: each channel records at the scanner's position plus its PositionX
(along the scanner's travel) and PositionY (across it) of the Antennas table,
which the file's metadata carries. At stored A-scan k of an image sweep the
scanner's centre is CenterOffsetX + (k + 1) * sample distance from the grid's
edge where the sweep starts (quick scans: k * sample distance from 0); the
centre line of sweep i lies CenterOffsetY + 5 * i * track distance across the
grid. The start corner and a sweep's reversed flag decide which way the
scanner runs and faces, as the program's volume builder reads them:
reversed sweeps are recorded with the scanner turned round, the Y sweeps with
the scanner turned by +90 degrees, and the start corner mirrors the grid.

--target chooses the reflectors: two points (the sample), one point, or one
bar along X or along Y. The manifest (JSON) lists the acquisition values and
the reflectors in mm, in the frame the program shows them in: X along the X
sweeps, Y along the Y sweeps, the grid from 0 to its size, depth from the
surface; a bar has the end points "from" and "to", and "x", "y" its middle.
The scan's stored name says what it holds. With --cursor-on-reflector the
scan's settings place the cursor, and with it both sections and a depth
slice a few samples thick, on the first reflector, so that the scan opens on it.
"""
import argparse
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_zscan  # noqa: E402

SAMPLE_TIME_PS = 50.0
SAMPLE_DISTANCE_MM = 5.0
TRACK_DISTANCE_MM = 30.0
PERMITTIVITY = 6.3
DIRECT_WAVE_SAMPLE = 20
# The pulse leaves this many samples before the direct wave's centre in the
# channels whose sender is their receiver, one sample later in the others (the
# time-zero detection's channel offsets); the surface lies the depth offset
# of the program's defaults (39.8 mm - 1.42 mm per unit of permittivity) below
# the antennas' time zero.
PULSE_LEAD_SAMPLES = {True: 3, False: 2}
SURFACE_DEPTH_MM = 39.8 - 1.42 * 6.3
CENTRE_FREQUENCY_HZ = 1.5e9
TRACKS_PER_SWEEP = 5
# The delay line at the temperature the sample time holds for, so that the
# program's time base is the one the echoes were made with.
DELAY_TEMPERATURE = 20.0
# The device's antenna table: channel key, name, PositionX, PositionY (mm).
ANTENNAS = [(8, "TX1RX1", -35, -60), (7, "TX1RX2", 0, -30), (6, "TX1RX3", -35, 0),
            (5, "TX2RX1", 0, -30), (4, "TX2RX2", 35, 0), (3, "TX2RX3", 0, 30),
            (2, "TX3RX1", -35, 0), (1, "TX3RX2", 0, 30), (0, "TX3RX3", -35, 60)]
# A channel TXaRXb sends from element a and listens at element b; its table
# position is the middle of the two. Elements 1, 2, 3 (PositionX, PositionY):
ELEMENTS = {1: (-35, -60), 2: (35, 0), 3: (-35, 60)}
CENTER_OFFSET_X = -90.0  # mm: the scanner's centre behind the grid's edge before the first step
CENTER_OFFSET_Y = 75.0   # mm: the sweep's centre line from its lateral edge
GRIDS = {"4x4": 600.0, "8x8": 1200.0}
DEFAULT_ASCANS = {"quick": 200, "4x4": 144, "8x8": 264}
START_CODES = {"TopLeft": 5, "TopRight": 6, "BottomRight": 7, "BottomLeft": 8,
               "Left-Right": 1, "Right-Left": 2, "Top-Down": 3, "Bottom-Up": 4}


def ricker(t):
    a = (math.pi * CENTRE_FREQUENCY_HZ * t) ** 2
    return (1.0 - 2.0 * a) * np.exp(-a)


def volume_of_list(kind, start):
    """For each stored list (0 X, 1 Y): the shown direction it fills (0 X, 1 Y)
    and its flags (reverse sweeps, flip tracks, reverse A-scans), as the
    program's volume builder takes them from the start point."""
    if kind == "quick":
        mirrored = start in (2, 4)
        return {0: (0, (False, mirrored, mirrored))}
    x_list, y_list = (1, 0) if start in (6, 8) else (0, 1)
    return {x_list: (0, (start in (7, 8), start in (2, 4, 6, 7), start in (2, 4, 6, 7))),
            y_list: (1, (start in (6, 7), start in (5, 6), start in (7, 8)))}


class ReflectorScan:
    def __init__(self, kind, start, samples, ascans, target):
        self.kind, self.start, self.samples, self.ascans = kind, start, samples, ascans
        self.sweeps = 1 if kind == "quick" else int(kind[0])
        self.grid = GRIDS.get(kind, ascans * SAMPLE_DISTANCE_MM)
        self.lists = volume_of_list(kind, start)
        self.reversed = {}  # (list, sweep number) -> reversed flag
        velocity = 299792458.0 / math.sqrt(PERMITTIVITY) * 1000.0  # mm/s
        self.velocity = velocity
        self.depth_per_sample = velocity * SAMPLE_TIME_PS * 1e-12 / 2.0
        depth = self.depth_per_sample * (samples - DIRECT_WAVE_SAMPLE)
        width = self.sweeps * TRACKS_PER_SWEEP * TRACK_DISTANCE_MM

        def track(fraction, extent):
            """The centre of the track nearest to that fraction of the extent."""
            return (round(fraction * extent / TRACK_DISTANCE_MM - 0.5) + 0.5) * TRACK_DISTANCE_MM

        # A quick scan from right to left runs from 0 towards negative X.
        x_sign = -1.0 if kind == "quick" and start in (2, 4) else 1.0

        def point(fx, fy, fdepth):
            return {"x": x_sign * track(fx, self.grid), "y": track(fy, width), "depth": fdepth * depth}

        if target == "points":
            self.reflectors = [point(0.2, 0.8, 0.3), point(0.8, 0.2, 0.4)]
        elif target == "point":
            self.reflectors = [point(0.4, 0.6, 0.3)]
        else:
            middle = point(0.5, 0.5, 0.3)
            half = 0.125 * min(self.grid, width)
            ends = ((middle["x"] - half, middle["y"]), (middle["x"] + half, middle["y"])) if target == "bar-x" \
                else ((middle["x"], middle["y"] - half), (middle["x"], middle["y"] + half))
            middle.update({"from": list(ends[0]), "to": list(ends[1])})
            self.reflectors = [middle]

    def frame(self, axis, sweep, position_x, position_y):
        """World (X, Y) of a point of the scanner at every stored A-scan of the sweep."""
        direction, (reverse_sweeps, flip_tracks, reverse_ascans) = self.lists[axis]
        slot = self.sweeps - sweep if reverse_sweeps else sweep - 1
        reversed_ = self.reversed[(axis, sweep)]
        forward = -1.0 if reverse_ascans else 1.0  # the way stored A-scans run along the grid
        facing = -forward if reversed_ else forward  # the way the scanner's front looks
        lateral_sign = 1.0 if reversed_ == flip_tracks else -1.0
        steps = np.arange(self.ascans)
        if self.kind == "quick":
            centre = forward * steps * SAMPLE_DISTANCE_MM
        else:
            travelled = CENTER_OFFSET_X + (steps + 1) * SAMPLE_DISTANCE_MM
            centre = travelled if forward > 0 else self.grid - travelled
        along = centre + facing * position_x
        lateral = slot * TRACKS_PER_SWEEP * TRACK_DISTANCE_MM + CENTER_OFFSET_Y + lateral_sign * position_y
        lateral = np.full_like(along, lateral)
        return (along, lateral) if direction == 0 else (lateral, along)

    def distance(self, reflector, x, y):
        start = np.array(reflector.get("from", (reflector["x"], reflector["y"])), dtype=float)
        end = np.array(reflector.get("to", (reflector["x"], reflector["y"])), dtype=float)
        span = end - start
        length = float(span @ span)
        share = np.zeros_like(x) if length == 0 else np.clip(
            ((x - start[0]) * span[0] + (y - start[1]) * span[1]) / length, 0.0, 1.0)
        dx, dy = x - (start[0] + share * span[0]), y - (start[1] + share * span[1])
        return np.sqrt(dx ** 2 + dy ** 2 + reflector["depth"] ** 2)

    def bscan(self, axis, sweep, channel, samples, ascans):
        """Samples of one channel, (samples, ascans) as make_zscan stores them."""
        if channel == make_zscan.CTRL_KEY:
            return np.zeros((samples, ascans), dtype=np.int16)
        name = make_zscan.CHANNELS[channel]
        sender, receiver = int(name[2]), int(name[5])
        tx, rx = (self.frame(axis, sweep, *ELEMENTS[e]) for e in (sender, receiver))
        ts = SAMPLE_TIME_PS * 1e-12
        t = np.arange(samples)[:, None] * ts
        direct = DIRECT_WAVE_SAMPLE * ts
        pulse = direct - PULSE_LEAD_SAMPLES[sender == receiver] * ts
        trace = -20000.0 * ricker(t - direct) * np.ones((1, ascans))
        for r in self.reflectors:
            path = self.distance(r, *tx) + self.distance(r, *rx)
            delay = pulse + (2.0 * SURFACE_DEPTH_MM + path) / self.velocity
            trace += 12000.0 * r["depth"] / path * ricker(t - delay[None, :])
        return np.clip(np.rint(trace), -32768, 32767).astype(np.int16)

    def antennas(self):
        return {"Antennas": [{"Name": name, "Channel": index + 1, "PositionX": px, "PositionY": py,
                              "SampleDelta": round(px / SAMPLE_DISTANCE_MM),
                              "TrackDelta": round(py / TRACK_DISTANCE_MM)}
                             for index, (_, name, px, py) in enumerate(ANTENNAS)],
                "CenterOffsetX": CENTER_OFFSET_X, "CenterOffsetY": CENTER_OFFSET_Y}

    def manifest(self):
        return {"kind": self.kind, "startPoint": self.start, "sampleTime": SAMPLE_TIME_PS,
                "sampleDistance": SAMPLE_DISTANCE_MM, "trackDistance": TRACK_DISTANCE_MM,
                "permittivity": PERMITTIVITY, "samples": self.samples, "ascans": self.ascans,
                "bscans": TRACKS_PER_SWEEP * self.sweeps, "grid": self.grid,
                "directWaveSample": DIRECT_WAVE_SAMPLE, "depthPerSample": self.depth_per_sample,
                "reversed": {"XY"[axis] + str(number): flag for (axis, number), flag in sorted(self.reversed.items())},
                "reflectors": self.reflectors}


class DeviceFixture(make_zscan.Fixture):
    """make_zscan's file with the device's antenna table in its metadata."""

    def __init__(self, scan, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.scan = scan

    def metadata(self):
        meta = super().metadata()
        meta["RawData"]["Attributes"].update(self.scan.antennas())
        return meta


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--kind", choices=["quick", "4x4", "8x8"], default="8x8")
    parser.add_argument("--start", choices=sorted(START_CODES),
                        help="the start corner (image scans, TopLeft unless given) or direction (quick scans, "
                             "Left-Right unless given)")
    parser.add_argument("--reversed", choices=["none", "alternate", "all"], default="none",
                        help="which sweeps ran reversed: none, every second one or all")
    parser.add_argument("--target", choices=["points", "point", "bar-x", "bar-y"], default="points")
    parser.add_argument("--samples", type=int, default=256)
    parser.add_argument("--ascans", type=int, help="A-scans per sweep; enough to cover the grid unless given")
    parser.add_argument("--manifest")
    parser.add_argument("--comment", help="the scan's comment text")
    parser.add_argument("--cursor-on-reflector", action="store_true",
                        help="store the cursor at the first reflector's position and depth")
    args = parser.parse_args()
    start_text = args.start or ("Left-Right" if args.kind == "quick" else "TopLeft")
    start = START_CODES[start_text]
    if (args.kind == "quick") != (start <= 4):
        parser.error("--start %s does not fit a %s scan" % (start_text, args.kind))
    ascans = args.ascans or DEFAULT_ASCANS[args.kind]
    scan = ReflectorScan(args.kind, start, args.samples, ascans, args.target)
    make_zscan.bscan = scan.bscan
    fixture = DeviceFixture(scan, os.path.splitext(os.path.basename(args.out))[0], kind=args.kind,
                            samples=args.samples, ascans=ascans, growth=0)
    for axis, sweeps in enumerate((fixture.x, fixture.y)):
        for sweep in sweeps:
            sweep.reversed = args.reversed == "all" or (args.reversed == "alternate" and sweep.number % 2 == 0)
            sweep.fixed_delay = DELAY_TEMPERATURE
            scan.reversed[(axis, sweep.number)] = sweep.reversed
    if args.kind == "quick":
        fixture.scan_direction_text = start_text
    else:
        fixture.start_point_text = start_text
    fixture.sample_time, fixture.sample_distance = SAMPLE_TIME_PS, SAMPLE_DISTANCE_MM
    fixture.track_distance, fixture.permittivity = TRACK_DISTANCE_MM, PERMITTIVITY
    fixture.application["Processing"]["Permittivity"] = PERMITTIVITY
    fixture.calibration = {}
    names = {"points": "Two point reflectors", "point": "A point reflector", "bar-x": "A bar along X",
             "bar-y": "A bar along Y"}
    fixture.information["ScanName"] = names[args.target]
    if args.comment is not None:
        fixture.information["Comment"] = args.comment
    if args.cursor_on_reflector:
        first = scan.reflectors[0]
        visualization = fixture.application.setdefault("Visualization", {})
        visualization["Cursor"] = {"X": first["x"], "Y": first["y"], "Z": first["depth"]}
        # A slice of a few samples holds the focused point whole (mm).
        visualization["CrossSections"] = {"Z": {"SumUpThickness": 4 * scan.depth_per_sample}}
    fixture.write(args.out)
    if args.manifest:
        with open(args.manifest, "w", encoding="utf-8") as out:
            json.dump(scan.manifest(), out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
