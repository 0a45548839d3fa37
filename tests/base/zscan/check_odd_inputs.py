#!/usr/bin/python3
"""kd-tool's readers with what is not a scan file in its place, and a
conversion between names that are not UTF-8.

    check_odd_inputs.py KD_TOOL TOOLS_DIR WORKDIR

- every command that reads a scan (open, also --read-only, overlay, process,
  report, lua --scan, info) and convert of a raw file refuses a FIFO without a
  writer, a folder and /dev/zero at once, naming it "not a regular file",
  instead of waiting for a writer or reading without end;
- convert takes a Latin-1 source and target name and writes the target under
  its own bytes.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from bounded_run import bounded_run  # noqa: E402

# Far above a refusal's time: only a reader that waits reaches it.
SECONDS = 60


def run(failures, what, command):
    return bounded_run(failures, what, command, SECONDS)


def main():
    kd_tool, tools, folder = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    failures = []
    script = os.path.join(folder, "script.lua")
    with open(script, "w") as f:
        f.write('print("ran")\n')

    fifo_scan = os.path.join(folder, "fifo.zscan")
    fifo_raw = os.path.join(folder, "fifo.zm")
    folder_scan = os.path.join(folder, "folder.zscan")
    os.mkfifo(fifo_scan)
    os.mkfifo(fifo_raw)
    os.makedirs(folder_scan)
    out = os.path.join(folder, "out")
    for name, path in (("a FIFO", fifo_scan), ("a folder", folder_scan), ("/dev/zero", "/dev/zero")):
        commands = [["open", path], ["open", path, "--read-only"], ["overlay", path, out + ".png"],
                    ["process", path, out], ["report", path, out + ".html"], ["lua", script, "--scan", path],
                    ["info", path]]
        if path == fifo_scan:
            commands.append(["convert", fifo_raw, out + ".zscan"])
        for command in commands:
            what = "%s of %s" % (" ".join(command[:1] + [c for c in command[2:] if c.startswith("--")]), name)
            result = run(failures, what, [kd_tool] + command)
            if result is None:
                continue
            if result.returncode != 1 or b"is not a regular file" not in result.stderr:
                failures.append("%s: exit %d, %r" % (what, result.returncode, result.stderr[-300:]))
            if os.path.exists(out + ".zscan"):
                failures.append("%s: wrote a target" % what)

    raw = os.path.join(os.fsencode(folder), b"M\xfcnchen.zm")
    target = os.path.join(os.fsencode(folder), b"Z\xfcrich.zscan")
    subprocess.run([sys.executable, os.path.join(tools, "make_zm.py"), "scan", raw, "--kind", "quick",
                    "--records", "20"], check=True)
    converted = run(failures, "convert of Latin-1 names", [kd_tool, "convert", raw, target])
    if converted is not None:
        if converted.returncode != 0:
            failures.append("convert of Latin-1 names: exit %d, %r" % (converted.returncode,
                                                                      converted.stderr[-300:]))
        elif os.listdir(os.fsencode(folder)).count(b"Z\xfcrich.zscan") != 1:
            failures.append("convert of Latin-1 names left %r" % sorted(os.listdir(os.fsencode(folder))))
        else:
            shown = run(failures, "info of the converted file", [kd_tool, "info", target])
            if shown is not None and (shown.returncode != 0 or b'"QuickScanRecording"' not in shown.stdout):
                failures.append("info of the converted file: exit %d, %r" % (shown.returncode,
                                                                              shown.stderr[-300:]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
