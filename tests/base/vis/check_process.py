#!/usr/bin/python3
"""kd-tool process on a generated scan with buried point reflectors, read back
with VTK's own Python reader: file set, dimensions, spacing, origin and value
range of the display outputs, and the focus of the migrated main output.

The volumes are those the program builds (channels aligned, B-scans padded to
the grid's length) and carry the origin the program places them at, so that
each reflector's focus, read in mm from the file alone, lies where the
generator buried it (placement.py)."""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from vtkmodules.util.numpy_support import vtk_to_numpy
from vtkmodules.vtkIOXML import vtkXMLImageDataReader

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import placement  # noqa: E402

KD_TOOL, GENERATOR, RAW_GENERATOR = sys.argv[1], sys.argv[2], sys.argv[3]
SAMPLES = 192
TIME_ZERO = 1  # the chain's default; the migration drops the samples above it
# An 8x8 scan's B-scans padded to 1440 mm, and its grid 120 mm from their start.
PADDED_ASCANS, SCAN_OFFSET = 288, 120.0
# The program's depth offset at the scan's permittivity (its defaults): the
# volumes begin that far above the surface.
DEPTH_OFFSET = 39.8 - 1.42 * 6.3


def read(path):
    reader = vtkXMLImageDataReader()
    reader.SetFileName(path)
    reader.Update()
    image = reader.GetOutput()
    dims = image.GetDimensions()
    values = vtk_to_numpy(image.GetPointData().GetScalars())
    return image, dims, values.reshape(dims[2], dims[1], dims[0])


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def check_focus(axis, out, manifest):
    volume = placement.Volume(os.path.join(out, axis + "-main.vti"))
    for reflector in manifest["reflectors"]:
        wrong = placement.misplacement(volume, axis.lower(), reflector, manifest["trackDistance"])
        check(wrong is None, "%s: reflector %s: %s" % (axis, reflector, wrong))


def main():
    with tempfile.TemporaryDirectory() as work:
        scan = os.path.join(work, "reflectors.zscan")
        manifest_path = os.path.join(work, "reflectors.json")
        subprocess.run([sys.executable, GENERATOR, scan, "--samples", str(SAMPLES), "--manifest", manifest_path],
                       check=True)
        with open(manifest_path, encoding="utf-8") as f:
            manifest = json.load(f)
        out = os.path.join(work, "out")
        run = subprocess.run([KD_TOOL, "process", scan, out], capture_output=True, text=True)
        check(run.returncode == 0, "process failed: " + run.stderr[-2000:])

        # Depth per sample as the program computes it: single-precision root.
        root = float(np.sqrt(np.float32(manifest["permittivity"])))
        depth = manifest["sampleTime"] * 500e-12 * 299792458.0 / root
        along, across = manifest["sampleDistance"], manifest["trackDistance"]
        bscans = manifest["bscans"]
        corner = -DEPTH_OFFSET + depth / 2
        expected = {
            "X": ((PADDED_ASCANS, bscans), (depth, along, across),
                  (corner, -SCAN_OFFSET + along / 2, across / 2)),
            "Y": ((bscans, PADDED_ASCANS), (depth, across, along),
                  (corner, across / 2, -SCAN_OFFSET + along / 2)),
        }
        for axis, (shape, spacing, origin) in expected.items():
            for kind in ("main", "summed", "raw"):
                path = os.path.join(out, "%s-%s.vti" % (axis, kind))
                check(os.path.exists(path), path + " missing")
                check(path in run.stdout, path + " not reported")
                image, dims, values = read(path)
                label = "%s-%s" % (axis, kind)
                check(image.GetScalarType() == 5, label + ": not unsigned 16-bit")  # VTK_UNSIGNED_SHORT
                check(tuple(dims[1:]) == shape, "%s: dimensions %s, expected (n, %d, %d)" % ((label, dims) + shape))
                depth_samples = SAMPLES if kind == "raw" else SAMPLES - TIME_ZERO
                check(dims[0] == depth_samples, "%s: %d depth samples, expected %d" % (label, dims[0], depth_samples))
                got = image.GetSpacing()
                check(all(math.isclose(g, e, rel_tol=1e-6) for g, e in zip(got, spacing)),
                      "%s: spacing %s, expected %s" % (label, got, spacing))
                got = image.GetOrigin()
                if kind != "raw":  # the raw output begins above time zero
                    check(all(math.isclose(g, e, abs_tol=1e-3) for g, e in zip(got, origin)),
                          "%s: origin %s, expected %s" % (label, got, origin))
                else:
                    check(all(math.isclose(g, e, abs_tol=1e-3) for g, e in zip(got[1:], origin[1:])),
                          "%s: origin %s, expected %s across" % (label, got, origin))
                check(values.min() == 0 and values.max() == 65535,
                      "%s: range %d..%d" % (label, values.min(), values.max()))

        for axis in ("X", "Y"):
            check_focus(axis, out, manifest)

        # The configuration reaches the summed output's scaling; the main
        # output keeps its display range.
        config = os.path.join(work, "kernel.cfg")
        with open(config, "w", encoding="utf-8") as f:
            json.dump({"NormalizationCscan": {"Max": 1000.0}}, f)
        configured = os.path.join(work, "configured")
        run = subprocess.run([KD_TOOL, "process", scan, configured, "--config", config], capture_output=True, text=True)
        check(run.returncode == 0, "process with a configuration failed: " + run.stderr[-2000:])
        check(read(os.path.join(configured, "X-summed.vti"))[2].max() == 1000, "summed output ignores the configuration")
        check(read(os.path.join(configured, "X-main.vti"))[2].max() == 65535, "main output follows the configuration")
        run = subprocess.run([KD_TOOL, "process", scan, configured, "--config", config + ".missing"],
                             capture_output=True, text=True)
        check(run.returncode != 0, "a missing configuration file was accepted")

        # The device's raw file goes the same road.
        raw_scan = os.path.join(work, "device.zm")
        subprocess.run([sys.executable, RAW_GENERATOR, "scan", raw_scan, "--kind", "8x8", "--records", "40"],
                       check=True)
        raw_out = os.path.join(work, "raw-out")
        run = subprocess.run([KD_TOOL, "process", raw_scan, raw_out], capture_output=True, text=True)
        check(run.returncode == 0, "process of a .zm file failed: " + run.stderr[-2000:])
        for axis in ("X", "Y"):
            image, dims, values = read(os.path.join(raw_out, axis + "-main.vti"))
            check(image.GetScalarType() == 5 and values.max() == 65535, axis + "-main.vti of the .zm file")

        # A file that is no scan is refused without output.
        bad = os.path.join(work, "broken.zscan")
        with open(bad, "wb") as f:
            f.write(b"not a scan")
        bad_out = os.path.join(work, "bad")
        run = subprocess.run([KD_TOOL, "process", bad, bad_out], capture_output=True, text=True)
        check(run.returncode != 0, "a broken file was processed")
        check(not os.path.exists(bad_out) or not os.listdir(bad_out), "a broken file left output")
    print("ok")


if __name__ == "__main__":
    main()
