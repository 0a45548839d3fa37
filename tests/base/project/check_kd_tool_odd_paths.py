#!/usr/bin/python3
"""kd-tool with the files and folders an unlucky user's drive holds.

    check_kd_tool_odd_paths.py KD_TOOL TOOLS_DIR WORKDIR

- info, vkf2xml and rebar refuse a FIFO at once instead of waiting for a writer;
- a scan file that is a link to itself is left out of "scans" and "projects";
- a project folder whose name is Latin-1 (not UTF-8) is listed with its own
  information, never with that of the working folder;
- a project information file nested 10,000 deep leaves its project listed
  without information.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from bounded_run import bounded_run  # noqa: E402

SECONDS = 20


def run(failures, what, command, cwd=None):
    return bounded_run(failures, what, command, SECONDS, cwd)


def info_file(name):
    return json.dumps({"ProjectInfo": "Sensing", "Product": "KD 700", "Info": {"Projectname": name}})


def main():
    kd_tool, tools, folder = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    failures = []
    scan = os.path.join(folder, "template.zscan")
    subprocess.run([sys.executable, os.path.join(tools, "make_zscan.py"), "scan", scan, "--kind", "quick",
                    "--ascans", "20", "--samples", "32"], check=True)

    fifo = os.path.join(folder, "fifo.zscan")
    os.mkfifo(fifo)
    for command in (["info", fifo], ["vkf2xml", fifo, os.path.join(folder, "out.xml")], ["rebar", fifo]):
        result = run(failures, command[0] + " of a FIFO", [kd_tool] + command)
        if result is not None and (result.returncode != 1 or b"is not a regular file" not in result.stderr):
            failures.append("%s of a FIFO: exit %d, %r" % (command[0], result.returncode, result.stderr[-200:]))

    working = os.path.join(folder, "working")
    os.makedirs(working)
    with open(os.path.join(working, "ProjectInfo.jpr"), "w") as f:
        f.write(info_file("working folder"))
    projects = os.path.join(folder, "root", "Projects")
    os.makedirs(projects)
    cases = {b"Linked": "Linked", b"Baustelle M\xfcnchen": "Munich", b"Deep": None}
    for name, projectname in cases.items():
        project = os.path.join(os.fsencode(projects), name)
        os.makedirs(project)
        shutil.copy(scan, os.path.join(project, b"RS_123456789_000001.zscan"))
        with open(os.path.join(project, b"ProjectInfo.jpr"), "w") as f:
            if projectname:
                f.write(info_file(projectname))
            else:
                f.write('{"ProjectInfo": "Sensing", "Product": "KD 700", "Info": ' + "[" * 10000 + "]" * 10000 + "}")
    os.symlink("RS_123456789_000002.zscan", os.path.join(projects, "Linked", "RS_123456789_000002.zscan"))

    for name, projectname in cases.items():
        project = os.path.join(os.fsencode(projects), name)
        listed = run(failures, "scans of %r" % name, [kd_tool, "scans", project], cwd=working)
        if listed is None:
            continue
        if listed.returncode != 0:
            failures.append("scans of %r: exit %d, %r" % (name, listed.returncode, listed.stderr[-200:]))
            continue
        out = json.loads(listed.stdout)
        shown = out["projectInfo"]["Projectname"] if out["projectInfo"] else None
        if shown != projectname:
            failures.append("scans of %r shows the information of %r" % (name, shown))
        if [s["file"] for s in out["scans"]] != ["RS_123456789_000001.zscan"]:
            failures.append("scans of %r lists %r" % (name, [s["file"] for s in out["scans"]]))

    listed = run(failures, "projects", [kd_tool, "projects", os.path.join(folder, "root")], cwd=working)
    if listed is not None and listed.returncode != 0:
        failures.append("projects: exit %d, %r" % (listed.returncode, listed.stderr[-200:]))
    elif listed is not None:
        out = json.loads(listed.stdout)
        shown = sorted((p["info"]["Projectname"], p["radarScans"]) for p in out["projects"])
        if shown != sorted([("Linked", 1), ("Munich", 1), ("Deep", 1)]):
            failures.append("projects lists %r" % shown)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
