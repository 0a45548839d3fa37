#!/usr/bin/python3
"""kd-tool process keeps its volumes a set of one run.

    check_process_volume_set.py KD_TOOL TOOLS_DIR WORKDIR

A run over the volumes of an earlier one that fails midway, on a disk that
fills up after its first volumes (a tmpfs filled up to 20 KiB, where one can
be mounted) or under a file-size limit between the sizes of its volumes
(SIGXFSZ ignored, so that a write past it fails as one on a full disk does),
exits with status 1 naming the volume it could not write, and leaves the
earlier set byte for byte, with nothing beside it. A run that makes the X
volumes only, over a set with Y volumes, leaves no Y volume of the earlier
run beside its own.
"""
import filecmp
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

VOLUMES = ["%s-%s.vti" % (axis, kind) for axis in "XY" for kind in ("main", "summed", "raw")]
# The 4x4 scans below give volumes of 6.5 to 15 KiB: X-main and X-summed fit,
# X-raw does not.
FILE_SIZE_LIMIT = 13000
FREE_ON_FULL_DISK = 20 * 1024


def scan(tools, path, kind, permittivity):
    subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", path, "--kind", kind,
                    "--samples", "32", "--ascans", "24", "--permittivity", str(permittivity)], check=True,
                   stdout=subprocess.DEVNULL)


def process(kd_tool, source, out, preexec=None):
    return subprocess.run([kd_tool, "process", source, out], capture_output=True, text=True,
                          preexec_fn=preexec, timeout=600)


def check_failed_run(kd_tool, first, second, out, what, failures, preexec=None, before_second=None):
    run = process(kd_tool, first, out)
    if run.returncode != 0 or sorted(os.listdir(out)) != sorted(VOLUMES):
        failures.append("%s: the first run gave exit %d and %r" % (what, run.returncode, os.listdir(out)))
        return
    reference = os.path.join(os.path.dirname(os.path.dirname(out)), "reference")
    shutil.rmtree(reference, ignore_errors=True)
    shutil.copytree(out, reference)
    if before_second:
        before_second()
    run = process(kd_tool, second, out, preexec)
    if run.returncode != 1:
        failures.append("%s: exit %d, %r" % (what, run.returncode, run.stderr[-300:]))
    if "kd-tool process: Cannot write \"%s" % os.path.join(out, "") not in run.stderr:
        failures.append("%s: no reason naming a volume in %r" % (what, run.stderr[-300:]))
    if sorted(os.listdir(out)) != sorted(VOLUMES):
        failures.append("%s: the folder holds %r" % (what, sorted(os.listdir(out))))
    for name in VOLUMES:
        if not filecmp.cmp(os.path.join(out, name), os.path.join(reference, name), shallow=False):
            failures.append("%s: %s is not the earlier run's" % (what, name))
    shutil.rmtree(reference)


def main():
    kd_tool, tools, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    first, second, quick = (os.path.join(work, name) for name in ("first.zscan", "second.zscan", "quick.zscan"))
    scan(tools, first, "4x4", 6.3)
    scan(tools, second, "4x4", 9.0)
    scan(tools, quick, "quick", 9.0)

    check_failed_run(kd_tool, first, second, os.path.join(work, "limited", "out"), "under a file-size limit",
                     failures, preexec=file_size_limit(FILE_SIZE_LIMIT))

    disk = os.path.join(work, "disk")
    with full_disk(disk) as mounted:
        if mounted is None:
            print("no tmpfs can be mounted here: the full disk is not tried")
        else:
            check_failed_run(kd_tool, first, second, os.path.join(mounted, "out"), "on a full disk", failures,
                             before_second=lambda: fill(mounted, FREE_ON_FULL_DISK))

    out = os.path.join(work, "fewer")
    run = process(kd_tool, first, out)
    run = process(kd_tool, quick, out)
    listed = sorted(os.listdir(out))
    if run.returncode != 0 or listed != sorted(VOLUMES[:3]):
        failures.append("X volumes over a set with Y volumes: exit %d, %r" % (run.returncode, listed))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
