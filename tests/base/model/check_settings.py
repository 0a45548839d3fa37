#!/usr/bin/python3
"""Changes generated scans' settings through `kd-tool open --set ... --save`
and reads them back with h5py: every stored path with its JSON type (judged
from the stored text), the colour texts, the keys of the second direction,
and the depth spacing recomputed with NumPy in float32."""

import json
import os
import re
import subprocess
import sys
import tempfile

import h5py
import numpy as np

# Path, JSON type, image scans only: the stored layout of "Application".
REAL, INT, TEXT, BOOL, ARRAY, OBJECT, COLOUR = "real", "int", "text", "bool", "array", "object", "colour"
LAYOUT = [
    (("Processing", "Permittivity"), REAL, False),
    (("Processing", "TimeZero"), INT, False),
    (("Processing", "MigrationAlgorithm"), TEXT, False),
    (("Processing", "BgRemovalMode"), TEXT, False),
    (("Processing", "AutoGainMode"), TEXT, False),
    (("Processing", "ObjectSmoothing"), BOOL, False),
    (("Processing", "Overlays"), ARRAY, False),
    (("Visualization", "3D", "Camera"), OBJECT, False),
    (("Visualization", "3D", "SurfaceThreshold"), INT, False),
    (("Visualization", "3D", "SurfaceX", "Visible"), BOOL, False),
    (("Visualization", "3D", "OutlineX", "Visible"), BOOL, False),
    (("Visualization", "3D", "SurfaceY", "Visible"), BOOL, True),
    (("Visualization", "3D", "OutlineY", "Visible"), BOOL, True),
    (("Visualization", "3D", "StartPoint", "Visible"), BOOL, False),
    (("Visualization", "Common", "Grid", "Visible"), BOOL, False),
    (("Visualization", "CrossSections", "X", "Visible"), BOOL, False),
    (("Visualization", "CrossSections", "Y", "Visible"), BOOL, False),
    (("Visualization", "CrossSections", "Z", "Visible"), BOOL, False),
    (("Visualization", "3D", "SurfaceX", "Color"), COLOUR, False),
    (("Visualization", "3D", "OutlineX", "Color"), COLOUR, False),
    (("Visualization", "3D", "SurfaceY", "Color"), COLOUR, True),
    (("Visualization", "3D", "OutlineY", "Color"), COLOUR, True),
    (("Visualization", "3D", "StartPoint", "Color"), COLOUR, False),
    (("Visualization", "3D", "BackgroundColor"), COLOUR, False),
    (("Visualization", "Common", "Grid", "Color"), COLOUR, False),
    (("Visualization", "Cursor", "Color"), COLOUR, False),
    (("Visualization", "UncoveredArea", "Color"), COLOUR, False),
    (("Visualization", "AmbiguousArea", "Color"), COLOUR, False),
    (("Visualization", "CrossSections", "Transparency"), INT, False),
    (("Visualization", "CrossSections", "Data"), TEXT, False),
    (("Visualization", "CrossSections", "ColorScheme"), TEXT, False),
    (("Visualization", "CrossSections", "Contrast"), INT, False),
    (("Visualization", "CrossSections", "Z", "SumUpType"), TEXT, False),
    (("Visualization", "CrossSections", "Z", "SumUpThickness"), REAL, False),
    (("Visualization", "Cursor", "X"), REAL, False),
    (("Visualization", "Cursor", "Y"), REAL, False),
    (("Visualization", "Cursor", "Z"), REAL, False),
]
COLOUR_TEXT = re.compile(r"^RGB\((\d{1,3}),(\d{1,3}),(\d{1,3})\)$")


class Real(float):
    """A number written with a fraction or an exponent."""


def read_json(f, path):
    text = f[path][()]
    text = text.decode("utf-8") if isinstance(text, bytes) else str(text)
    return json.loads(text, parse_float=Real)


def member(document, path):
    for key in path:
        if not isinstance(document, dict) or key not in document:
            return None
        document = document[key]
    return document


def has_type(value, kind):
    if kind == REAL:
        return isinstance(value, Real)
    if kind == INT:
        return isinstance(value, int) and not isinstance(value, bool)
    if kind == COLOUR:
        match = isinstance(value, str) and COLOUR_TEXT.match(value)
        return bool(match) and all(int(c) <= 255 for c in match.groups())
    return isinstance(value, {TEXT: str, BOOL: bool, ARRAY: list, OBJECT: dict}[kind])


def open_scan(kd_tool, path, *options):
    run = subprocess.run([kd_tool, "open", path, *options], capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        raise AssertionError("kd-tool open %s failed: %s" % (options, run.stderr))
    return json.loads(run.stdout)


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    kd_tool, generator = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="check-settings-") as folder:
        paths = {}
        for name, options in (("image", ["--kind", "4x4"]), ("quick", ["--kind", "quick"]),
                              ("oldest", ["--kind", "4x4", "--version", "1.0.0.0"])):
            paths[name] = os.path.join(folder, name + ".zscan")
            subprocess.run(["/usr/bin/python3", generator, "scan", paths[name], "--samples", "48", "--ascans", "40",
                            *options], check=True, stdout=subprocess.DEVNULL)

        # Changes through the setters, then saved.
        opened = open_scan(kd_tool, paths["image"], "--set", "Permittivity=9.0", "--set", "TimeZero=7",
                           "--set", "SurfaceXColor=RGB(12,0,255)", "--set", "CrossSectionOpacity=70",
                           "--set", "MigrationAlgorithm=Kirchhoff", "--set", "SumUpThickness=10", "--save")
        open_scan(kd_tool, paths["quick"], "--save")
        for name in ("image", "quick"):
            with h5py.File(paths[name], "r") as f:
                application = read_json(f, "/UserSettings/Application")
                information = read_json(f, "/UserSettings/Information")
            for path, kind, image_only in LAYOUT:
                value = member(application, path)
                if image_only and name == "quick":
                    check(value is None, "%s: %s is written for a quick scan" % (name, "/".join(path)), failures)
                else:
                    check(has_type(value, kind), "%s: %s is %r, not %s" % (name, "/".join(path), value, kind),
                          failures)
            check(isinstance(information.get("Comment"), str), "%s: Information/Comment" % name, failures)
            if name == "image":
                expected = {("Processing", "Permittivity"): 9.0, ("Processing", "TimeZero"): 7,
                            ("Processing", "MigrationAlgorithm"): "Kirchhoff",
                            ("Visualization", "3D", "SurfaceX", "Color"): "RGB(12,0,255)",
                            ("Visualization", "CrossSections", "Transparency"): 30,
                            ("Visualization", "CrossSections", "Z", "SumUpThickness"): 10.0}
                for path, value in expected.items():
                    check(member(application, path) == value,
                          "image: %s is %r, not %r" % ("/".join(path), member(application, path), value), failures)

        # Reopened, the saved values are in force.
        reopened = open_scan(kd_tool, paths["image"], "--read-only")
        check(reopened["timeZero"] == 7, "reopened time zero %r" % reopened["timeZero"], failures)
        check(abs(reopened["permittivity"] - 9.0) < 1e-6, "reopened permittivity", failures)
        # Depth spacing: half the two-way time at the speed of light over the
        # float32 root of the float32 permittivity.
        for result in (opened, reopened):
            root = np.float32(np.sqrt(np.float32(9.0)))
            spacing = np.float64(np.float32(result["sampleTime"])) * 500.0 * 1e-12 * 299792458.0 / np.float64(root)
            check(abs(result["spacing"][0] - spacing) < 1e-9, "spacing %r, not %r" % (result["spacing"][0], spacing),
                  failures)
            check(abs(result["depthOffset"] - (39.8 - 1.42 * 9.0)) < 1e-4, "depth offset %r" % result["depthOffset"],
                  failures)
        check(result["sumUpSamples"] == int(10.0 / result["spacing"][0] + 0.5), "slab samples", failures)
        default = np.float64(np.float32(50.0)) * 500.0 * 1e-12 * 299792458.0 / np.float64(np.float32(np.sqrt(np.float32(6.3))))
        check(round(default, 5) == 2.98600, "default depth spacing %r" % default, failures)

        # A NaN permittivity in the oldest layout's properties record.
        with h5py.File(paths["oldest"], "r+") as f:
            properties = f["/Measuring/RawData/Properties"]
            record = properties[()]
            record["Permittivity"] = np.float32(np.nan)
            properties[...] = record
        patched = open_scan(kd_tool, paths["oldest"], "--read-only")
        check(abs(patched["permittivity"] - 6.3) < 1e-6, "NaN permittivity gives %r" % patched["permittivity"],
              failures)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
