#!/usr/bin/python3
"""Writers whose bytes a library produces, through kd-tool, where they cannot
be written.

    check_whole_file_writers.py KD_TOOL TOOLS_DIR WORKDIR

The processing chain's volumes, a script's cross section as PNG and VTK file,
its bitmap as PNG, a report page and a packed report, for a scan of
reflectors. On a full disk and under a file-size limit (SIGXFSZ ignored, and
at its default) each write of a small scan's files fails with its message,
never by a signal: kd-tool exits with status 1, a script's save gives false.
The old file is kept byte for byte and nothing is left beside it, nor in the
program's report folder. The full disk is a tmpfs filled to the last byte,
where mounting one is allowed; elsewhere only the file-size limits run.

With room, the same writes of a scan at the 8x8 cap (280 A-scans of 512
samples) succeed: ImageMagick reads the pictures, VTK the volumes and
Python's email parser the packed report. The small scan's files are larger
than the file-size limit too, so its refusals are those of the cap's.
"""
import email
import filecmp
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from small_disk import file_size_limit, fill, full_disk  # noqa: E402

kd_tool, tools, work = sys.argv[1], sys.argv[2], sys.argv[3]

# Below the smallest file written with room; checked there.
FILE_SIZE_LIMIT = 256
VOLUMES = ["%s-%s.vti" % (axis, kind) for axis in "XY" for kind in ("main", "summed", "raw")]
# The raw data of the middle section: the direct wave and the reflectors'
# hyperbolas, no picture of one colour.
SCRIPT = """
local v = Visualization()
v:SetCrossSectionData("raw")
v:SetCrossSectionPos("x", math.floor(v:GetMaxCrossSectionPos("x") / 2))
local section = v:GetCrossSection("x")
answer = tostring(%s)
"""


class Writer:
    """One writer: its kd-tool arguments for an output folder, the files there
    it replaces, the text that tells of its failure, and whether a failure is
    the result false of a script instead of exit status 1."""

    def __init__(self, name, args, kept, reason, script=False):
        self.name, self.args, self.kept, self.reason, self.script = name, args, kept, reason, script


def script_writer(name, call, output, reason, scan):
    def args(folder):
        script = os.path.join(work, name.replace(" ", "_") + ".lua")
        with open(script, "w") as f:
            f.write(SCRIPT % call)
        return ["lua", script, "--scan", scan, "--set", "out=" + os.path.join(folder, output), "--get", "answer"]
    return Writer(name, args, [output], reason, script=True)


def writers(scan):
    return [
        Writer("the chain's volumes", lambda folder: ["process", scan, folder], VOLUMES, "Cannot write"),
        script_writer("a cross section as PNG", "section:SaveToPNG(out)", "section.png",
                      "Lua::CrossSection::SaveToPNG: failed to write file!", scan),
        script_writer("a cross section as VTK file", "section:SaveToVTK(out)", "section.vtk",
                      "Lua::CrossSection::SaveToVTK: failed to write file!", scan),
        script_writer("a bitmap as PNG", "section:GetBitmap():SaveToPNG(out)", "bitmap.png",
                      "Lua::Bitmap::SaveToPNG: failed to write file!", scan),
        # The page is written into the report folder, which lies on the disk.
        Writer("a report page", lambda folder: ["report", scan, os.path.join(folder, "page.html")], [],
               "Failed to generate report"),
        Writer("a packed report", lambda folder: ["report", scan, os.path.join(folder, "report.mht")],
               ["report.mht"], "Failed to generate report"),
    ]


def old_files(folder, writer):
    """Puts old files in the writer's places: pictures by ImageMagick. The
    report folder is there from earlier reports."""
    os.makedirs(os.path.join(folder, "cache"), exist_ok=True)
    for name in writer.kept:
        path = os.path.join(folder, name)
        if name.endswith(".png"):
            subprocess.run(["convert", "-size", "40x30", "xc:#c03060", path], check=True)
        else:
            with open(path, "wb") as f:
                f.write(b"the old " + name.encode() + b", whole")


def report_files(folder):
    report = os.path.join(folder, "cache", "TPX", "KD_700_Report")
    return sorted(os.path.relpath(os.path.join(root, name), report)
                  for root, _, names in os.walk(report) for name in names)


kd_tool_runs = 0


def run(writer, folder, preexec=None):
    global kd_tool_runs
    kd_tool_runs += 1
    # Mesa keeps its shader cache in the cache folder too, in a mapped file
    # that a full disk turns into SIGBUS: it lies beside the disk.
    environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"),
                       MESA_SHADER_CACHE_DIR=os.path.join(work, "mesa"))
    return subprocess.run([kd_tool] + writer.args(folder), capture_output=True, text=True, preexec_fn=preexec,
                          env=environment, timeout=600)


def check_refused(case, writer, folder, preexec, failures):
    name = "%s, %s" % (case, writer.name)
    references = {}
    for kept in writer.kept:
        references[kept] = os.path.join(work, "reference-" + kept)
        shutil.copy(os.path.join(folder, kept), references[kept])
    before = sorted(os.listdir(folder))
    result = run(writer, folder, preexec)
    output = result.stdout + result.stderr
    if result.returncode < 0:
        failures.append("%s: killed by signal %d" % (name, -result.returncode))
    elif writer.script and (result.returncode != 0 or "answer=false" not in result.stdout):
        failures.append("%s: exit status %d, not the answer false\n%s" % (name, result.returncode, output[-600:]))
    elif not writer.script and result.returncode != 1:
        failures.append("%s: exit status %d, not 1" % (name, result.returncode))
    if writer.reason not in output:
        failures.append("%s: no \"%s\" in %r" % (name, writer.reason, output[-600:]))
    for kept, reference in references.items():
        if not filecmp.cmp(os.path.join(folder, kept), reference, shallow=False):
            failures.append("%s: %s changed" % (name, kept))
        os.remove(reference)
    if sorted(os.listdir(folder)) != before:
        failures.append("%s: left %s" % (name, sorted(set(os.listdir(folder)) - set(before))))
    if report_files(folder):
        failures.append("%s: left %s in the report folder" % (name, report_files(folder)))


def identify(path):
    return subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, text=True).stdout


def vtk_dimensions(path):
    check = ("import sys, vtk\n"
             "r = vtk.vtkXMLImageDataReader() if sys.argv[1].endswith('.vti') else vtk.vtkStructuredPointsReader()\n"
             "r.SetFileName(sys.argv[1]); r.Update(); print(r.GetOutput().GetDimensions())\n")
    return subprocess.run([sys.executable, "-c", check, path], capture_output=True, text=True).stdout.strip()


def check_written(writer, folder, failures):
    """With room: the write succeeds and the files are whole and larger than
    the file-size limit used above."""
    result = run(writer, folder)
    if result.returncode != 0 or (writer.script and "answer=true" not in result.stdout):
        failures.append("%s with room: exit %d\n%s" % (writer.name, result.returncode,
                                                       (result.stdout + result.stderr)[-600:]))
        return
    written = [os.path.join(folder, kept) for kept in writer.kept] or [result.stdout.strip().splitlines()[-1]]
    for path in written:
        size = os.path.getsize(path)
        if size <= FILE_SIZE_LIMIT:
            failures.append("%s: %d bytes, not above the file-size limit" % (path, size))
        if path.endswith(".png") and not identify(path).startswith("PNG "):
            failures.append("%s: ImageMagick reads %r" % (path, identify(path)))
        if path.endswith((".vti", ".vtk")) and not vtk_dimensions(path).startswith("("):
            failures.append("%s: VTK reads no image" % path)
        if path.endswith(".mht"):
            with open(path, "rb") as f:
                archive = email.message_from_binary_file(f)
            if not archive.is_multipart() or not any(part.get_content_type() == "text/html"
                                                     for part in archive.walk()):
                failures.append("%s: no multipart archive with a page" % path)
        if path.endswith(".html") and b"</html>" not in open(path, "rb").read():
            failures.append("%s: the page is cut short" % path)
    leftovers = [entry for entry in os.listdir(folder) if entry.endswith(".tmp")]
    if leftovers:
        failures.append("%s with room: left %s" % (writer.name, leftovers))


def reflector_scan(name, ascans, samples):
    scan = os.path.join(work, name)
    subprocess.run([sys.executable, os.path.join(tools, "make_reflector_scan.py"), scan, "--ascans", str(ascans),
                    "--samples", str(samples)], check=True, stdout=subprocess.DEVNULL)
    return scan


def main():
    start = time.monotonic()
    failures = []
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    scan = reflector_scan("small.zscan", 40, 64)

    with full_disk(os.path.join(work, "disk")) as disk:
        if disk is not None:
            for writer in writers(scan):
                old_files(disk, writer)
            fill(disk, 0)
            for writer in writers(scan):
                check_refused("full disk", writer, disk, None, failures)
        else:
            print("no tmpfs could be mounted: the full disk is left to the file-size limit")

    for case, handler in (("file-size limit, SIGXFSZ ignored", signal.SIG_IGN),
                          ("file-size limit, SIGXFSZ at its default", signal.SIG_DFL)):
        folder = os.path.join(work, "limited")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for writer in writers(scan):
            old_files(folder, writer)
            check_refused(case, writer, folder, file_size_limit(FILE_SIZE_LIMIT, handler), failures)

    folder = os.path.join(work, "room")
    os.makedirs(folder)
    for writer in writers(reflector_scan("cap.zscan", 280, 512)):
        old_files(folder, writer)
        check_written(writer, folder, failures)

    for failure in failures:
        print("FAIL:", failure)
    print("%d kd-tool runs, %.0f s" % (kd_tool_runs, time.monotonic() - start))
    if failures:
        sys.exit(1)
    print("ok")


main()
