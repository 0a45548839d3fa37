"""A script run by kd-tool under an X display turns the off-screen 3D view,
colours its background and saves a screenshot; ImageMagick reads it back.
A ground-truth bar laid before the scan is shown again appears in the
screenshot where the bar lies. Without a display the script has no view and
is told so."""
import os
import subprocess
import sys
import tempfile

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

    # No display: no view, and the script goes on.
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    result = run([kd_tool, "lua", script, "--scan", scan, "--set", "out=" + shot, "--get", "answer"],
                 env=environment)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Lua::Model: invalid object state!" in result.stdout, result.stdout
    assert "answer=none" in result.stdout, result.stdout
print("ok")
