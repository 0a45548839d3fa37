#!/usr/bin/python3
"""Writes an 8x8 image scan (.zscan) of concrete with buried point reflectors.

    make_reflector_scan.py OUT [--samples N] [--ascans N] [--manifest FILE] [--comment TEXT]
                           [--cursor-on-reflector]

Every track records a strong negative direct wave at the top of each A-scan and,
for each reflector, a Ricker pulse delayed by the two-way travel time from the
antenna to the reflector: the diffraction hyperbolas that migration focuses
back into points. The file layout is make_zscan.py's; only the samples differ.
Start point Top-Left and unreversed sweeps keep the volumes in file order: in
the X volume trace a lies at X = (a + 0.5) * A-scan spacing and B-scan b at
Y = (b + 0.5) * track spacing; the Y volume swaps the two.

The scan's stored name says what it holds. With --cursor-on-reflector the
scan's settings place the cursor, and with it both sections and a depth
slice a few samples thick, on the first reflector, so that the scan opens on it.

The manifest (JSON) lists the acquisition values and the reflectors in mm.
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
PERMITTIVITY = 6.3
DIRECT_WAVE_SAMPLE = 20
CENTRE_FREQUENCY_HZ = 1.5e9
TRACKS_PER_SWEEP = 5
SWEEPS = 8


def ricker(t):
    a = (math.pi * CENTRE_FREQUENCY_HZ * t) ** 2
    return (1.0 - 2.0 * a) * np.exp(-a)


class ReflectorScan:
    def __init__(self, samples, ascans):
        self.samples, self.ascans = samples, ascans
        # Tracks span the same width as a sweep's length, as on the device's grid.
        self.track_distance = SAMPLE_DISTANCE_MM * ascans / (TRACKS_PER_SWEEP * SWEEPS)
        velocity = 299792458.0 / math.sqrt(PERMITTIVITY) * 1000.0  # mm/s
        self.depth_per_sample = velocity * SAMPLE_TIME_PS * 1e-12 / 2.0
        depth = self.depth_per_sample * (samples - DIRECT_WAVE_SAMPLE)
        # Each reflector lies straight below one track of either direction.
        tracks = TRACKS_PER_SWEEP * SWEEPS
        below = lambda fraction: (round(fraction * tracks) + 0.5) * self.track_distance
        self.reflectors = [
            {"x": below(0.2), "y": below(0.8), "depth": 0.3 * depth},
            {"x": below(0.8), "y": below(0.2), "depth": 0.55 * depth},
        ]
        self.velocity = velocity

    def bscan(self, axis, sweep, channel, samples, ascans):
        """Samples of one track, (samples, ascans) as make_zscan stores them."""
        if channel == make_zscan.CTRL_KEY:
            return np.zeros((samples, ascans), dtype=np.int16)
        position = make_zscan.TRACK_CHANNELS.index(channel)
        across = ((sweep - 1) * TRACKS_PER_SWEEP + position + 0.5) * self.track_distance
        along = (np.arange(ascans) + 0.5) * SAMPLE_DISTANCE_MM
        t = np.arange(samples)[:, None] * SAMPLE_TIME_PS * 1e-12
        t0 = DIRECT_WAVE_SAMPLE * SAMPLE_TIME_PS * 1e-12
        trace = -20000.0 * ricker(t - t0) * np.ones((1, ascans))
        for r in self.reflectors:
            x, y = (r["x"], r["y"]) if axis == 0 else (r["y"], r["x"])
            distance = np.sqrt((along - x) ** 2 + (across - y) ** 2 + r["depth"] ** 2)
            delay = t0 + 2.0 * distance / self.velocity
            trace += 6000.0 * r["depth"] / distance * ricker(t - delay[None, :])
        return np.clip(np.rint(trace), -32768, 32767).astype(np.int16)

    def manifest(self):
        return {"sampleTime": SAMPLE_TIME_PS, "sampleDistance": SAMPLE_DISTANCE_MM,
                "trackDistance": self.track_distance, "permittivity": PERMITTIVITY,
                "samples": self.samples, "ascans": self.ascans, "bscans": TRACKS_PER_SWEEP * SWEEPS,
                "directWaveSample": DIRECT_WAVE_SAMPLE, "depthPerSample": self.depth_per_sample,
                "reflectors": self.reflectors}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--samples", type=int, default=256)
    parser.add_argument("--ascans", type=int, default=160)
    parser.add_argument("--manifest")
    parser.add_argument("--comment", help="the scan's comment text")
    parser.add_argument("--cursor-on-reflector", action="store_true",
                        help="store the cursor at the first reflector's position and depth")
    args = parser.parse_args()
    scan = ReflectorScan(args.samples, args.ascans)
    make_zscan.bscan = scan.bscan
    fixture = make_zscan.Fixture(os.path.splitext(os.path.basename(args.out))[0], kind="8x8",
                                 samples=args.samples, ascans=args.ascans, growth=0)
    for sweep in fixture.x + fixture.y:
        sweep.reversed = False
    fixture.start_point_text = "TopLeft"
    fixture.sample_time, fixture.sample_distance = SAMPLE_TIME_PS, SAMPLE_DISTANCE_MM
    fixture.track_distance, fixture.permittivity = scan.track_distance, PERMITTIVITY
    fixture.application["Processing"]["Permittivity"] = PERMITTIVITY
    fixture.calibration = {}
    fixture.information["ScanName"] = "Two point reflectors"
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
