"""A script run by kd-tool under an X display turns the off-screen 3D view,
colours its background and saves a screenshot; ImageMagick reads it back.
Without a display the script has no view and is told so."""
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

    # No display: no view, and the script goes on.
    environment = dict(os.environ)
    environment.pop("DISPLAY", None)
    result = run([kd_tool, "lua", script, "--scan", scan, "--set", "out=" + shot, "--get", "answer"],
                 env=environment)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Lua::Model: invalid object state!" in result.stdout, result.stdout
    assert "answer=none" in result.stdout, result.stdout
print("ok")
