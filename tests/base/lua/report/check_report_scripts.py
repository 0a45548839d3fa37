"""Runs the shipped report scripts under the reference Lua 5.1 interpreter.

Usage: check_report_scripts.py SCRIPT_DIR
A prelude sets the prm_ globals as the generator does and stands in for the
view classes with stubs that save a PNG made by ImageMagick. Each layout's
page must show every text literally, list the pictures of the active view
(all of which identify reads as PNG), and list the JSON documents' values as
Python's json module reads them, whatever their escapes.
"""
import html.parser
import json
import os
import subprocess
import sys
import tempfile

errors = []


def check(condition, message):
    if not condition:
        errors.append(message)


def lua_string(text):
    return '"' + "".join("\\%d" % b for b in text.encode("utf-8")) + '"'


STUBS = """
local picture = %s
local function copy(target)
    local source = assert(io.open(picture, "rb"))
    local data = source:read("*a")
    source:close()
    local out = assert(io.open(target, "wb"))
    out:write(data)
    out:close()
end
local saver = {SaveToPNG = function(self, path) copy(path) end}
local visu = {}
function visu.GetCrossSection(self, direction)
    if direction == "y" then error("no section data") end
    return saver
end
function visu.GetScreenshot(self) return saver end
Visualization = setmetatable({}, {__call = function() return visu end})
"""

METADATA = {"Name": "caf\u00e9 \U0001F600 <&>", "Nested": {"List": [1, 2.5, -3e-2, True, None],
            "Empty": {}, "Quote": "a\"b\\c/\n"}, "Zero": 0}


class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.images, self.cell = [], [], None

    def handle_starttag(self, tag, attrs):
        if tag in ("th", "td"):
            self.cell = ""
        if tag == "img":
            self.images.append(dict(attrs)["src"])

    def handle_endtag(self, tag):
        if tag in ("th", "td"):
            self.cells.append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def flatten(value, prefix, rows):
    if isinstance(value, dict) and value:
        for key in sorted(value):
            flatten(value[key], f"{prefix}.{key}" if prefix else key, rows)
    elif isinstance(value, list) and value:
        for i, item in enumerate(value, 1):
            flatten(item, f"{prefix}[{i}]", rows)
    else:
        rows.append((prefix, scalar(value)))
    return rows


def scalar(value):
    if value is None:
        return "null"
    if value is True or value is False:
        return "true" if value else "false"
    if isinstance(value, (dict, list)):
        return "{}" if isinstance(value, dict) else "[]"
    if isinstance(value, float):
        return "%.14g" % value
    return str(value)


def main():
    script_dir = sys.argv[1]
    # Markers are stored in millimetres and shown in the cursor rows' unit.
    for layout, show2d, show3d, unit, shown in (("RptGenKD700HTMLPlain.lua", "1", "0", "mm", ("25 mm", "51 mm")),
                                                ("RptGenKD700HTMLPrint.lua", "1", "1", "in", ("1.0 in", "2.0 in")),
                                                ("RptGenKD700Doc.lua", "0", "1", "mm", ("25 mm", "51 mm"))):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "..source.png")
            subprocess.run(["convert", "-size", "8x6", "xc:red", "PNG:" + picture], check=True)
            report_dir = os.path.join(folder, "report") + "/"
            os.mkdir(report_dir)
            metadata_text = json.dumps(METADATA, ensure_ascii=True, indent=3)
            globals_ = {
                "prm_scanfile": "/data/a & b/scan.zscan", "prm_scriptdir": script_dir,
                "prm_reportdir": report_dir, "prm_show2D": show2d, "prm_show3D": show3d,
                "prm_metadata": metadata_text,
                "prm_usersettings": json.dumps({"ScanName": "<i>name</i>", "Comment": "x\u00e4 </p>"}),
                "prm_depthcalib": json.dumps({"Calibrated": False}),
                "prm_distances": json.dumps({"Color": "#0000ff", "Values": [50.8]}),
                "prm_drillholes": json.dumps({"Color": "", "Values": [None, {"X": 25.4, "Note": "'q'"}]}),
                "prm_annotations": json.dumps({"Color": "", "Values": []}),
                "prm_cursorpos_x": "1", "prm_cursorpos_y": "2", "prm_cursorpos_z": "-0",
                "prm_thickness_z": "5", "prm_pos_unit": unit,
            }
            prelude = "".join(f"{name} = {lua_string(value)}\n" for name, value in globals_.items())
            prelude += STUBS % lua_string(picture)
            prelude += f"dofile({lua_string(os.path.join(script_dir, layout))})\n"
            run = subprocess.run(["lua5.1", "-"], input=prelude, capture_output=True, text=True)
            check(run.returncode == 0, f"{layout}: lua5.1 failed: {run.stderr}")
            if run.returncode != 0:
                continue
            with open(os.path.join(report_dir, "report.html"), encoding="utf-8") as page_file:
                text = page_file.read()
            rows = Rows()
            rows.feed(text)
            rows.close()
            expected_images = (["section_x.png", "section_z.png"] if show2d == "1" else []) + \
                (["view3d.png"] if show3d == "1" else [])
            check(rows.images == expected_images, f"{layout}: pictures {rows.images}")
            for image in rows.images:
                identify = subprocess.run(["identify", "-format", "%m", os.path.join(report_dir, image)],
                                          capture_output=True, text=True)
                check(identify.stdout == "PNG", f"{layout}: {image} is {identify.stdout!r}")
            pairs = list(zip(rows.cells[::2], rows.cells[1::2]))
            check(("Cursor X", "1 " + unit) in pairs, f"{layout}: cursor row {pairs[:4]}")
            for length in shown:
                check(length in rows.cells, f"{layout}: marker length {length!r} missing from {rows.cells}")
            for path, value in flatten(METADATA, "", []):
                check((path, value) in pairs, f"{layout}: metadata row {path} = {value!r} missing")
            for literal in ("<i>name</i>", "x\u00e4 </p>", "/data/a & b/scan.zscan", "'q'"):
                check(literal in unescaped(text),
                      f"{layout}: {literal!r} not shown literally")
            check("<i>" not in text and "</p>\n<h2>View" in text, f"{layout}: markup from the scan reached the page")
    for error in errors:
        print(error)
    return 1 if errors else 0


def unescaped(text):
    class Text(html.parser.HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.parts = []

        def handle_data(self, data):
            self.parts.append(data)
    parser = Text()
    parser.feed(text)
    parser.close()
    return "".join(parser.parts)


if __name__ == "__main__":
    sys.exit(main())
