"""kd-tool export: the files it prints are the ones written, in view order,
of the asked type and size as ImageMagick reads them; without an X display it
refuses. The views are named as the program's catalogue shows them: no key's
full stop after the underscore."""

import os
import subprocess
import sys
import tempfile

# The least share of a 2048 x 1024 picture that the scene of a current view
# covers: framed to the picture, 0.46 (2D) and 0.26 (3D) of this scan; drawn
# small in the middle of the picture it covered 0.09 and 0.16.
SCENE_SHARE = {"2D": 0.35, "3D": 0.22}


def identify(path):
    return subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, text=True,
                          check=True).stdout


def scene_share(path):
    """The share of the picture's pixels that differ from its corner pixel,
    the background, as ImageMagick counts them."""
    background = subprocess.run(["convert", path, "-format", "%[pixel:p{0,0}]", "info:"], capture_output=True,
                                text=True, check=True).stdout
    share = subprocess.run(["convert", path, "-alpha", "off", "-fill", "white", "+opaque", background,
                            "-fill", "black", "-opaque", background, "-colorspace", "gray",
                            "-format", "%[fx:mean]", "info:"], capture_output=True, text=True, check=True).stdout
    return float(share)


def export(kd_tool, scan, out, *options, env=None):
    return subprocess.run([kd_tool, "export", scan, out, *options], capture_output=True, text=True,
                          check=False, env=env)


def main(kd_tool, make_zscan, mode):
    with tempfile.TemporaryDirectory() as folder:
        scan = os.path.join(folder, "site7.zscan")
        subprocess.run([sys.executable, make_zscan, "scan", scan, "--kind", "4x4", "--ascans", "150",
                        "--samples", "64"], check=True, capture_output=True)
        out = os.path.join(folder, "out")
        os.mkdir(out)
        if mode == "headless":
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            result = export(kd_tool, scan, out, env=env)
            assert result.returncode == 1, result
            assert "X display" in result.stderr, result.stderr
            assert os.listdir(out) == []
            return

        result = export(kd_tool, scan, out, "--views", "13", "--type", "jpg", "--size", "800x600")
        assert result.returncode == 0, result.stderr
        names = ["site7_Cross section X.jpg", "site7_Top view.jpg", "site7_EM-Sensor.jpg"]
        assert result.stdout.splitlines() == [os.path.join(out, n) for n in names], result.stdout
        assert sorted(os.listdir(out)) == sorted(names)
        sizes = {n: identify(os.path.join(out, n)).split() for n in names}
        for name, (kind, width, height) in sizes.items():
            assert kind == "JPEG", (name, kind)
            assert 0 < int(width) <= 800 and 0 < int(height) <= 600, (name, width, height)
        # The EM sensor view is the top view's rectangle of the same layout.
        assert sizes[names[1]] == sizes[names[2]], sizes

        result = export(kd_tool, scan, out, "--views", "64", "--type", "bmp", "--size", "1000x1000",
                        "--base", "b")
        assert result.returncode == 0, result.stderr
        assert identify(os.path.join(out, "b_Current view 3D.bmp")) == "BMP3 1000 500"

        # The current views fill their pictures as the screen view fills the
        # window: most of each shows the scene, not the background. The 2D
        # layout is cut to its scene, as high as the picture and no wider.
        result = export(kd_tool, scan, out, "--views", "96", "--size", "2048x1024", "--base", "framed")
        assert result.returncode == 0, result.stderr
        for view in ("2D", "3D"):
            path = os.path.join(out, "framed_Current view %s.png" % view)
            kind, width, height = identify(path).split()
            if view == "3D":
                assert (kind, width, height) == ("PNG", "2048", "1024"), identify(path)
            else:
                assert kind == "PNG" and height == "1024" and int(width) <= 2048, identify(path)
            share = scene_share(path)
            assert share > SCENE_SHARE[view], (view, share)

        result = export(kd_tool, scan, out, "--views", "4", "--base", "../x")
        assert result.returncode == 1, result
        assert not os.path.exists(os.path.join(folder, "x_Top view.png"))


if __name__ == "__main__":
    main(*sys.argv[1:])
