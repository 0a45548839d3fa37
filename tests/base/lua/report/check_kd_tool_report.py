"""Runs the shipped report scripts through kd-tool report on a generated scan.

Usage: check_kd_tool_report.py KD_TOOL MAKE_REFLECTOR_SCAN CHECK_MHTML [--pictures]
The scan's comment holds markup characters, which every page must show
literally. Pages pass xmllint's HTML parser and Python's html.parser; every
picture they name exists and ImageMagick's identify reads it as PNG. Web
archives and Word documents are parsed by Python's email module (and by
CHECK_MHTML against the report folder); every picture of their page resolves
to a part. With --pictures (run under an X display) every report must hold
its pictures: the X, Y and Z sections in 2D reports, the 800 x 600 screenshot
of the off-screen 3D view in 3D ones, as PNG parts in the archives.
"""
import email
import email.policy
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

COMMENT = '<b>&"x"'
errors = []


def check(condition, message):
    if not condition:
        errors.append(message)


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.images, self.comment, self._in_comment = [], None, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img":
            self.images.append(attrs.get("src", ""))
        if tag == "p" and attrs.get("class") == "comment":
            self._in_comment, self.comment = True, ""

    def handle_endtag(self, tag):
        if tag == "p":
            self._in_comment = False

    def handle_data(self, data):
        if self._in_comment:
            self.comment += data


def check_page(text, where):
    page = Page()
    page.feed(text)
    page.close()
    check(page.comment == COMMENT, f"{where}: comment reads {page.comment!r}")
    with tempfile.NamedTemporaryFile(suffix=".html") as copy:
        copy.write(text.encode("utf-8"))
        copy.flush()
        lint = subprocess.run(["xmllint", "--html", "--noout", copy.name], capture_output=True, text=True)
        check(lint.returncode == 0 and not lint.stderr, f"{where}: xmllint --html: {lint.stderr}")
    return page


def check_png(path):
    identify = subprocess.run(["identify", "-format", "%m %wx%h", path], capture_output=True, text=True)
    check(identify.stdout.startswith("PNG "), f"{path}: identify says {identify.stdout!r} {identify.stderr!r}")
    return identify.stdout.partition(" ")[2]


SECTIONS = ["section_x.png", "section_y.png", "section_z.png"]


def check_pictures(sources, sizes, options, where):
    """The pictures a report must hold when the views are there."""
    if "--3d" in options:
        check(sources == ["view3d.png"], f"{where}: pictures {sources}")
        check(sizes == ["800x600"], f"{where}: screenshot sizes {sizes}")
    else:
        check(sources == SECTIONS, f"{where}: pictures {sources}")


def report(kd_tool, environment, *arguments):
    run = subprocess.run([kd_tool, "report", *arguments], capture_output=True, text=True, env=environment)
    return run.returncode, run.stdout.strip(), run.stderr


def main():
    kd_tool, make_scan, check_mhtml = sys.argv[1:4]
    pictures = "--pictures" in sys.argv[4:]
    with tempfile.TemporaryDirectory() as work:
        scan = os.path.join(work, "reflectors.zscan")
        subprocess.run([sys.executable, make_scan, scan, "--samples", "48", "--ascans", "40",
                        "--comment", COMMENT], check=True)
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        report_folder = os.path.join(work, "cache", "TPX", "KD_700_Report", "TEMP_reflectors")

        for options in ([], ["--format", "html.print"], ["--3d", "--imperial"]):
            status, path, log = report(kd_tool, environment, scan, os.path.join(work, "out.html"), *options)
            check(status == 0, f"html {options}: exit {status}: {log}")
            check(path == os.path.join(report_folder, "report.html"), f"html {options}: result {path}")
            if status != 0:
                continue
            with open(path, encoding="utf-8") as text:
                page = check_page(text.read(), f"html {options}")
            sizes = []
            for source in page.images:
                check(not os.path.isabs(source) and "/" not in source, f"picture name not relative: {source}")
                sizes.append(check_png(os.path.join(report_folder, source)))
            if pictures:
                check_pictures(page.images, sizes, options, f"html {options}")
            check((" in</td>" in open(path, encoding="utf-8").read()) == ("--imperial" in options),
                  f"html {options}: wrong unit")

        for kind, options in (("mht", []), ("doc", ["--3d"])):
            target = os.path.join(work, "report." + kind)
            status, path, log = report(kd_tool, environment, scan, target, *options)
            check(status == 0 and path == target, f"{kind}: exit {status}, result {path!r}: {log}")
            if status != 0:
                continue
            lint = subprocess.run([sys.executable, check_mhtml, target, report_folder, "report.html"],
                                  capture_output=True, text=True)
            check(lint.returncode == 0, f"{kind}: {lint.stdout}{lint.stderr}")
            with open(target, "rb") as data:
                message = email.message_from_binary_file(data, policy=email.policy.compat32)
            check(message.get_content_type() == "multipart/related", f"{kind}: {message.get_content_type()}")
            parts = {part["Content-Location"]: part for part in message.get_payload()}
            main_part = [part for part in message.get_payload() if part.get_content_type() == "text/html"]
            check(len(main_part) == 1, f"{kind}: {len(main_part)} pages")
            if main_part:
                base = main_part[0]["Content-Location"]
                page = check_page(main_part[0].get_payload(decode=True).decode("utf-8"), kind)
                sizes = []
                for source in page.images:
                    part = parts.get(urllib.parse.urljoin(base, source))
                    check(part is not None, f"{kind}: no part for {source}")
                    if part is not None and pictures:
                        check(part.get_content_type() == "image/png", f"{kind}: {source} is {part.get_content_type()}")
                        picture = os.path.join(work, "part.png")
                        with open(picture, "wb") as out:
                            out.write(part.get_payload(decode=True))
                        sizes.append(check_png(picture))
                if pictures:
                    check_pictures(page.images, sizes, options, kind)

        # Markers are stored in millimetres; the web archive, read with the
        # email module, shows them in the cursor rows' one unit.
        markers_scan = os.path.join(work, "markers.zscan")
        subprocess.run([sys.executable, os.path.join(os.path.dirname(make_scan), "make_zscan.py"), "scan",
                        markers_scan, "--kind", "8x8", "--samples", "48", "--ascans", "40", "--markers"],
                       check=True, stdout=subprocess.DEVNULL)
        for unit, options in (("mm", []), ("in", ["--imperial"])):
            target = os.path.join(work, f"markers-{unit}.mht")
            status, path, log = report(kd_tool, environment, markers_scan, target, *options)
            check(status == 0 and path == target, f"markers {unit}: exit {status}, result {path!r}: {log}")
            if status != 0:
                continue
            with open(target, "rb") as data:
                message = email.message_from_binary_file(data, policy=email.policy.compat32)
            pages = [part for part in message.get_payload() if part.get_content_type() == "text/html"]
            text = pages[0].get_payload(decode=True).decode("utf-8") if pages else ""
            cells = re.findall(r"<td>([^<]*)</td>", text)
            lengths = [cell for cell in cells if re.fullmatch(r"-?[0-9.]+ (mm|in)", cell)]
            # Four cursor rows, three distances, two drill holes at X and Y with
            # their four sizes, two annotations at X, Y and Z.
            check(len(lengths) == 4 + 3 + 2 * 6 + 2 * 3, f"markers {unit}: lengths {lengths}")
            check(all(cell.endswith(" " + unit) for cell in lengths), f"markers {unit}: two units in {lengths}")

        status, path, log = report(kd_tool, environment, scan, os.path.join(work, "out.txt"))
        check(status == 1 and path == "", f"txt target: exit {status}, output {path!r}")
        check("Failed to determine output format" in log, f"txt target: {log}")

    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
