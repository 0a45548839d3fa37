#!/usr/bin/python3
"""kd-tool keeps the transform plans its chains measured in the user's cache
folder ($XDG_CACHE_HOME/TPX/fftwf-wisdom, the folder the user's alone), and a
later run that plans the same shapes leaves the record as it was.

usage: check_kept_plans.py KD_TOOL MAKE_ZSCAN
"""
import os
import subprocess
import sys
import tempfile


def main(kd_tool, make_zscan):
    with tempfile.TemporaryDirectory(prefix="kept-plans-") as folder:
        scan = os.path.join(folder, "scan.zscan")
        subprocess.check_call(["/usr/bin/python3", make_zscan, "scan", scan, "--kind", "8x8"],
                              stdout=subprocess.DEVNULL)
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"))
        plans = os.path.join(folder, "cache", "TPX", "fftwf-wisdom")
        kept = None
        for run in ("first", "second"):
            subprocess.run([kd_tool, "open", scan], env=env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            with open(plans, "rb") as f:
                assert f.read().startswith(b"(fftw-3."), f"the {run} run kept no FFTW record"
            assert kept is None or os.stat(plans).st_ino == kept, "the second run wrote the record again"
            kept = os.stat(plans).st_ino
        mode = os.stat(os.path.dirname(plans)).st_mode & 0o777
        assert mode == 0o700, f"the cache folder has mode {mode:o}"
        assert sorted(os.listdir(os.path.dirname(plans))) == ["fftwf-wisdom"], "a temporary file was left"
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:])
