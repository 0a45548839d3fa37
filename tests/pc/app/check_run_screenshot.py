#!/usr/bin/python3
"""scripts/screenshot as scripts/run uses it, on a first start (the disclaimer
is shown) and on the sample scripts/run makes: it accepts the disclaimer,
waits for the scan's picture and saves a screenshot that shows the main
window with the scan (the cross sections' blue colour scheme over a large
area) and no disclaimer, the sample's first reflector in the top view and in
both sections, where the sample's cursor lies: in each of the three the
crosshair's lines cross on the reflector's red spot.

usage: check_run_screenshot.py PROGRAM SCRIPT TOOLS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import home_environment, pixels, rgb  # noqa: E402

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


# The crosshair's lines cross within this many pixels of the spot's middle.
CROSSING_TOLERANCE = 4


def views(shot):
    """The top view, the section right of it and the section below it, as
    (echo mask, magenta mask) each. The 2D layout is the blue area; a dark
    band parts the top view from each section."""
    picture = rgb(shot).astype(int)
    r, g, b = picture[..., 0], picture[..., 1], picture[..., 2]
    blue = (b > 100) & (r < 60) & (g < 60)
    rows, cols = blue.nonzero()
    layout = (slice(rows.min(), rows.max() + 1), slice(cols.min(), cols.max() + 1))
    share_by_col, share_by_row = blue[layout].mean(axis=0), blue[layout].mean(axis=1)
    left, right = longest_run((share_by_col < 0.05).nonzero()[0])
    above, below = longest_run((share_by_row < 0.05).nonzero()[0])
    echo = ((r > 150) & (b < 120))[layout]
    # The crosshair, smoothed over two pixels where it falls between them.
    magenta = ((r > 150) & (b > 150) & (g < 120))[layout]
    parts = {"top view": (slice(None, above), slice(None, left)),
             "section right": (slice(None, above), slice(right + 1, None)),
             "section below": (slice(below + 1, None), slice(None, left))}
    return {name: (echo[part], magenta[part]) for name, part in parts.items()}


def lines(magenta, axis):
    """Indices of the rows (axis 1) or columns (axis 0) a crosshair line runs along."""
    return (magenta.mean(axis=axis) > 0.3).nonzero()[0]


def crossing_on_spot(echo, magenta):
    """How far (rows, columns) the crosshair's crossing lies from the middle
    of the largest patch of echoes, or None without a crossing."""
    rows, cols = echo.nonzero()
    # The middle of the echoes around their densest row and column: the top
    # view also holds the start point's red mark far from the reflector.
    middle_row = np.bincount(rows).argmax()
    middle_col = np.bincount(cols).argmax()
    near = (abs(rows - middle_row) < 40) & (abs(cols - middle_col) < 40)
    spot = (np.median(rows[near]), np.median(cols[near]))
    across, down = lines(magenta, 1), lines(magenta, 0)
    if not len(across) or not len(down):
        return None
    return (min(abs(across - spot[0])), min(abs(down - spot[1])))


def main(program, script, tools):
    folder = tempfile.mkdtemp(prefix="run-screenshot-")
    try:
        env = home_environment(folder)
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
        shown = views(shot)
        found = {name: int(echo.sum()) for name, (echo, _) in shown.items()}
        # The top view holds the start point's red mark as well.
        assert found["top view"] > 5 * MIN_ECHO_PIXELS, found
        assert found["section right"] > MIN_ECHO_PIXELS and found["section below"] > MIN_ECHO_PIXELS, found
        print("reflector echoes", found)
        for name, (echo, magenta) in shown.items():
            off = crossing_on_spot(echo, magenta)
            assert off is not None and max(off) <= CROSSING_TOLERANCE, \
                "%s: the crosshair crosses %s pixels (rows, columns) from the reflector's spot" % (name, off)
            print("%s: crosshair %s pixels from the spot" % (name, off))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
