#!/usr/bin/python3
"""scripts/screenshot as scripts/run uses it, on a first start (the disclaimer
is shown) and on the sample scripts/run makes: it accepts the disclaimer,
waits for the scan's picture and saves a screenshot that shows the main
window with the scan (the cross sections' blue colour scheme over a large
area) and no disclaimer, the sample's first reflector in the top view and in
both sections, where the sample's cursor lies.

usage: check_run_screenshot.py PROGRAM SCRIPT TOOLS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import XDG_FOLDERS, pixels, rgb  # noqa: E402

# A reflector's echo in the blue colour scheme: its strongest samples run
# from red to yellow.
MIN_ECHO_PIXELS = 20


def longest_run(indices):
    """(first, last) of the longest run of consecutive indices."""
    runs, first = [], indices[0]
    for previous, index in zip(indices, list(indices[1:]) + [None]):
        if index != previous + 1:
            runs.append((previous - first, first, previous))
            first = index
    return max(runs)[1:]


def echoes(shot):
    """The strong-echo pixels of the top view, the section right of it and
    the section below it. The 2D layout is the blue area; a dark band parts
    the top view from each section."""
    picture = rgb(shot).astype(int)
    r, g, b = picture[..., 0], picture[..., 1], picture[..., 2]
    blue = (b > 100) & (r < 60) & (g < 60)
    rows, cols = blue.nonzero()
    layout = (slice(rows.min(), rows.max() + 1), slice(cols.min(), cols.max() + 1))
    share_by_col, share_by_row = blue[layout].mean(axis=0), blue[layout].mean(axis=1)
    left, right = longest_run((share_by_col < 0.05).nonzero()[0])
    above, below = longest_run((share_by_row < 0.05).nonzero()[0])
    echo = ((r > 150) & (b < 120))[layout]
    return {"top view": int(echo[:above, :left].sum()), "section right": int(echo[:above, right + 1:].sum()),
            "section below": int(echo[below + 1:, :left].sum())}


def main(program, script, tools):
    folder = tempfile.mkdtemp(prefix="run-screenshot-")
    try:
        env = dict(os.environ)
        for name in XDG_FOLDERS:
            path = os.path.join(folder, name.lower())
            os.makedirs(path, mode=0o700)
            env[name] = path
        scan = os.path.join(folder, "reflectors.zscan")
        # As scripts/run makes the sample.
        subprocess.run(["/usr/bin/python3", os.path.join(tools, "make_reflector_scan.py"), scan,
                        "--cursor-on-reflector", "--comment", "Two point reflectors <sample>"], check=True,
                       stdout=subprocess.DEVNULL)
        # The script fails unless a main window with a scan came up.
        result = subprocess.run([script, program, scan, folder], env=env, capture_output=True, text=True)
        assert result.returncode == 0, result.stderr
        shot = os.path.join(folder, "screenshot.png")
        size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True,
                              check=True).stdout.split()
        screen = pixels(shot, 0, 0, int(size[0]), int(size[1]))
        blue = sum(1 for r, g, b in screen if b > 100 and r < 60 and g < 60)
        assert blue > 50000, "the scan's colours cover %d pixels" % blue
        print("scan colours over %d pixels" % blue)
        found = echoes(shot)
        # The top view holds the start point's red mark as well.
        assert found["top view"] > 5 * MIN_ECHO_PIXELS, found
        assert found["section right"] > MIN_ECHO_PIXELS and found["section below"] > MIN_ECHO_PIXELS, found
        print("reflector echoes", found)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
