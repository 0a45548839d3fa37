#!/usr/bin/python3
"""kd-tool info on every damaged file of make_damaged_zscan.py: each is
refused (exit status 1) within a second of processor time and 300 MB at its
peak, besides what the tool takes to start and end, and the sound files among
them are read (exit status 0). Processor time rather than wall-clock time, so
that a busy machine does not fail it.

    check_damaged_bounds.py KD_TOOL DAMAGED_DIR
"""
import os
import subprocess
import sys

# The files that hold sound storage of another form.
SOUND = {"bscan_unfiltered", "bscan_deflated_int32", "group_links", "group_new_format", "bscan_two_chunks", "bscan_shuffled",
         "bscan_edge_chunks", "bscan_deflate_skipped_whole"}
CPU_SECONDS = 1.0
PEAK_BYTES = 300 << 20


def measured(kd_tool, path):
    """Exit status, processor seconds and peak bytes of one run."""
    with subprocess.Popen([kd_tool, "info", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) as process:
        process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024


def main():
    kd_tool, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = sorted(name[:-len(".zscan")] for name in os.listdir(folder) if name.endswith(".zscan"))
    # What starting and ending takes: the most of three reads of a sound file.
    runs = [measured(kd_tool, os.path.join(folder, "bscan_unfiltered.zscan")) for _ in range(3)]
    start_cpu, start_peak = max(run[1] for run in runs), max(run[2] for run in runs)
    failures = []
    for name in names:
        status, cpu, peak = measured(kd_tool, os.path.join(folder, name + ".zscan"))
        wanted = 0 if name in SOUND else 1
        if status != wanted:
            failures.append("%s: exit status %d, not %d" % (name, status, wanted))
        if cpu > start_cpu + CPU_SECONDS:
            failures.append("%s: %.2f s of processor time, %.2f s of them to start and end" % (name, cpu, start_cpu))
        if peak > start_peak + PEAK_BYTES:
            failures.append("%s: %d MiB at its peak, %d MiB to start" % (name, peak >> 20, start_peak >> 20))
    print("%d damaged and %d sound files within the bounds" % (len(names) - len(SOUND), len(SOUND)))
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    main()
