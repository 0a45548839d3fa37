#!/usr/bin/python3
"""kd-tool info while another process swaps the scan for a FIFO and back, as
fast as it can: every run ends by itself, with the scan's information or a
refusal that names the FIFO "not a regular file" or tells that the scan was
replaced while it was opened, never waiting in an open.

    check_scan_swap.py KD_TOOL TOOLS_DIR WORKDIR
"""
import os
import shutil
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from bounded_run import bounded_run  # noqa: E402

RUNS = 200
REFUSALS = (b"is not a regular file", b"was replaced by other files while it was opened")
# Far above a run's time: only a reader that waits for a writer reaches it.
SECONDS = 60


def swap(folder, target, good, stop):
    """Puts a new FIFO and then a new link to the good scan in place of the
    target, each by a rename, until stopped."""
    fifo, link = os.path.join(folder, "next.fifo"), os.path.join(folder, "next.zscan")
    while not stop.is_set():
        os.mkfifo(fifo)
        os.rename(fifo, target)
        os.link(good, link)
        os.rename(link, target)


def main():
    kd_tool, tools, folder = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    good = os.path.join(folder, "good.zscan")
    subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", good, "--kind", "quick"],
                   check=True)
    target = os.path.join(folder, "scan.zscan")
    shutil.copyfile(good, target)
    stop = threading.Event()
    swapper = threading.Thread(target=swap, args=(folder, target, good, stop))
    swapper.start()
    failures = []
    outcomes = {"read": 0, "refused": 0}
    try:
        for run in range(RUNS):
            result = bounded_run(failures, "run %d" % run, [kd_tool, "info", target], SECONDS)
            if result is None:
                continue
            if result.returncode == 0:
                outcomes["read"] += 1
            elif result.returncode == 1 and any(text in result.stderr for text in REFUSALS):
                outcomes["refused"] += 1
            else:
                failures.append("run %d: exit status %d: %r" % (run, result.returncode, result.stderr[-300:]))
    finally:
        stop.set()
        swapper.join()
    print("%(read)d runs read the scan, %(refused)d refused the FIFO" % outcomes)
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    main()
