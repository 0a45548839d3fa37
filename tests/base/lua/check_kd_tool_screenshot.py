"""A script run by kd-tool under an X display turns the off-screen 3D view,
colours its background and saves a screenshot; ImageMagick reads it back.
A ground-truth bar laid before the scan is shown again appears in the
screenshot where the bar lies. Without a display the script has no view and
is told so."""
import os
import subprocess
import sys
import tempfile

import numpy

kd_tool, make_scan = sys.argv[1], sys.argv[2]

SCRIPT = """
local v = Visualization()
v:SetObjectColor3D("backgnd", 255, 0, 0)
v:SetViewPerspective3D("Top")
local shot = v:GetScreenshot()
answer = shot and tostring(shot:SaveToPNG(out)) or "none"
"""


# The bar along x at the depth and lateral position given as "bar_y" (metres),
# shown from the next scene setup; the scan's own objects are then hidden, so
# that the bar is the only grey on the red background.
BAR_SCRIPT = """
local v = Visualization()
v:SetObjectColor3D("backgnd", 255, 0, 0)
if bar_y ~= "none" then
    local y = tonumber(bar_y)
    GroundTruth():AddRebar({x = -0.2, y = y, z = 0.02}, {x = 0.6, y = y, z = 0.02}, 0.02, false)
end
v:VisualizeScan(v:GetCurrentScan())
for _, object in ipairs({"surfacex", "surfacey", "outlinex", "outliney", "grid", "tlmarker"}) do
    v:SetObjectVisibility3D(object, false)
end
v:SetViewPerspective3D("top")
answer = tostring(v:GetScreenshot():SaveToPNG(out))
"""


# The grid in green with a bar of a given length laid beside it; all else
# of the scan hidden. Grid and bar lie near the surface, so the top view's
# perspective scales them alike.
SCALE_SCRIPT = """
local v = Visualization()
v:SetObjectColor3D("backgnd", 255, 0, 0)
v:SetObjectColor3D("grid", 0, 255, 0)
local z = 0.01
GroundTruth():AddRebar({x = tonumber(x1), y = tonumber(y1), z = z}, {x = tonumber(x2), y = tonumber(y2), z = z},
                       0.02, false)
v:VisualizeScan(v:GetCurrentScan())
for _, object in ipairs({"surfacex", "surfacey", "outlinex", "outliney", "tlmarker"}) do
    v:SetObjectVisibility3D(object, false)
end
v:SetViewPerspective3D("top")
answer = tostring(v:GetScreenshot():SaveToPNG(out))
"""
# An 8x8 image scan's grid: 8 sweeps 150 mm apart.
GRID_LENGTH_M = 1.2


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def magick(*arguments):
    return run(list(arguments), check=True).stdout.strip()


with tempfile.TemporaryDirectory() as folder:
    scan = os.path.join(folder, "s.zscan")
    script = os.path.join(folder, "shot.lua")
    shot = os.path.join(folder, "shot.png")
    subprocess.run([sys.executable, make_scan, scan, "--samples", "32", "--ascans", "20"], check=True)
    with open(script, "w") as f:
        f.write(SCRIPT)
    result = run([kd_tool, "lua", script, "--scan", scan, "--set", "out=" + shot, "--get", "answer"])
    assert result.returncode == 0, result.stdout + result.stderr
    assert "answer=true" in result.stdout, result.stdout
    assert magick("identify", "-format", "%wx%h", shot) == "800x600"
    for corner in ("0,0", "799,599"):
        pixel = magick("convert", shot, "-format", "%[pixel:p{" + corner + "}]", "info:")
        assert pixel in ("srgb(255,0,0)", "red"), pixel

    # The grey pixels (the rebars' colour, lit) as their bounding box.
    bar_script = os.path.join(folder, "bar.lua")
    with open(bar_script, "w") as f:
        f.write(BAR_SCRIPT)

    def grey_box(bar_y):
        path = os.path.join(folder, "bar-%s.png" % bar_y)
        result = run([kd_tool, "lua", bar_script, "--scan", scan, "--set", "out=" + path, "--set", "bar_y=" + bar_y,
                      "--get", "answer"])
        assert result.returncode == 0 and "answer=true" in result.stdout, result.stdout + result.stderr
        pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        grey = [(i % 800, i // 800) for i in range(len(pixels) // 3)
                if abs(pixels[3 * i] - pixels[3 * i + 1]) < 20 and abs(pixels[3 * i + 1] - pixels[3 * i + 2]) < 20
                and 30 < pixels[3 * i] < 230]
        if not grey:
            return None
        xs, ys = [p[0] for p in grey], [p[1] for p in grey]
        return min(xs), max(xs), min(ys), max(ys)

    assert grey_box("none") is None
    near, far = grey_box("0.02"), grey_box("0.15")
    print("bar boxes", near, far)
    # A bar along x shows across the top view as a thin band; the bar further
    # along y lies further down.
    for box in (near, far):
        assert box is not None
        assert box[1] - box[0] > 5 * (box[3] - box[2]), box
    assert near[3] < far[2], (near, far)

    # A bar as long as the grid, or half as long, spans that share of the
    # grid's pixels along its direction; a bar in millimetres where metres
    # are meant would be a thousand times off.
    scale_script = os.path.join(folder, "scale.lua")
    with open(scale_script, "w") as f:
        f.write(SCALE_SCRIPT)
    grid_scan = os.path.join(folder, "grid.zscan")
    subprocess.run([sys.executable, make_scan, grid_scan, "--samples", "32", "--ascans", "80"], check=True)

    def bar_and_grid_spans(start, end, axis):
        """The bar's and the grid's extents in pixels along the axis (0 for
        screen x, 1 for screen y)."""
        path = os.path.join(folder, "scale.png")
        result = run([kd_tool, "lua", scale_script, "--scan", grid_scan, "--set", "out=" + path,
                      "--set", "x1=%g" % start[0], "--set", "y1=%g" % start[1],
                      "--set", "x2=%g" % end[0], "--set", "y2=%g" % end[1], "--get", "answer"])
        assert result.returncode == 0 and "answer=true" in result.stdout, result.stdout + result.stderr
        picture = numpy.frombuffer(subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                                  check=True).stdout, numpy.uint8).reshape(600, 800, 3).astype(int)
        r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
        # The grid's lines run its whole length; its labels and the axis
        # arrows beside it are short. Per screen axis: the first and last
        # pixel of the grid's long lines.
        green = (g > 150) & (r < 100) & (b < 100)
        grid = []
        for counts in (green.sum(axis=0), green.sum(axis=1)):
            lines = numpy.nonzero(counts > 0.5 * counts.max())[0]
            grid.append((lines.min(), lines.max()))
        # The bar lies before the grid across its direction: only grey
        # pixels there count.
        grey = (abs(r - g) < 20) & (abs(g - b) < 20) & (r > 30) & (r < 230)
        if axis == 0:
            grey[grid[1][0] - 2:, :] = False
        else:
            grey[:, grid[0][0] - 2:] = False
        spots = numpy.nonzero(grey.sum(axis=axis))[0]
        assert len(spots), "no bar in " + path
        return spots.max() - spots.min() + 1, grid[axis][1] - grid[axis][0] + 1

    for start, end, axis, share in (((0.0, -0.1), (GRID_LENGTH_M, -0.1), 0, 1.0),
                                    ((0.3, -0.1), (0.3 + GRID_LENGTH_M / 2, -0.1), 0, 0.5),
                                    ((-0.1, 0.0), (-0.1, GRID_LENGTH_M / 2), 1, 0.5)):
        bar, grid = bar_and_grid_spans(start, end, axis)
        print("bar", start, end, "spans", bar, "of the grid's", grid, "pixels")
        assert abs(bar / grid - share) < 0.03, (start, end, bar, grid)

    # No display: no view, and the script goes on.
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    result = run([kd_tool, "lua", script, "--scan", scan, "--set", "out=" + shot, "--get", "answer"],
                 env=environment)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Lua::Model: invalid object state!" in result.stdout, result.stdout
    assert "answer=none" in result.stdout, result.stdout
print("ok")
