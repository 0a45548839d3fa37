#!/usr/bin/python3
"""scripts/screenshot as scripts/run uses it, on a first start (the disclaimer
is shown): it accepts the disclaimer, waits for the scan's picture and saves
a screenshot that shows the main window with the scan (the cross sections'
blue colour scheme over a large area) and no disclaimer.

usage: check_run_screenshot.py PROGRAM SCRIPT TOOLS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import XDG_FOLDERS, pixels  # noqa: E402


def main(program, script, tools):
    folder = tempfile.mkdtemp(prefix="run-screenshot-")
    try:
        env = dict(os.environ)
        for name in XDG_FOLDERS:
            path = os.path.join(folder, name.lower())
            os.makedirs(path, mode=0o700)
            env[name] = path
        scan = os.path.join(folder, "reflectors.zscan")
        subprocess.run(["/usr/bin/python3", os.path.join(tools, "make_reflector_scan.py"), scan], check=True,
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
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
