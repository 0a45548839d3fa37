"""Checks a packed web archive against the folder it was packed from.

Usage: check_mhtml.py ARCHIVE FOLDER MAIN
MAIN is the main page's path relative to FOLDER, or "-" when the archive has
no main page. Python's email module parses the archive: it must be
multipart/related, no part may hold the boundary, the page's lines end with
CR LF, every regular file below FOLDER (links excluded) is one part whose
decoded data equals the file (the page with each run of line breaks as one
CR LF), and the file list passes xmllint and names the main page and the
other parts relative to the main page's folder (else the current folder).
"""
import email
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ElementTree

OFFICE = "{urn:schemas-microsoft-com:office:office}"
errors = []


def check(condition, message):
    if not condition:
        errors.append(message)


def url_path(url):
    check(url.startswith("file://"), f"location is no file URL: {url}")
    return os.fsdecode(urllib.parse.unquote_to_bytes(url[len("file://"):]))


def folder_files(folder):
    files = []
    for root, dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if not os.path.islink(path) and os.path.isfile(path):
                files.append(os.path.normpath(path))
    return files


def check_file_list(data, main_path, others):
    with tempfile.NamedTemporaryFile(suffix=".xml") as listing:
        listing.write(data)
        listing.flush()
        lint = subprocess.run(["xmllint", "--noout", listing.name], capture_output=True)
        check(lint.returncode == 0, f"xmllint rejects the file list: {lint.stderr!r}")
    root = ElementTree.fromstring(data)
    mains = [urllib.parse.unquote(e.get("HRef")) for e in root.iter(OFFICE + "MainFile")]
    listed = sorted(urllib.parse.unquote(e.get("HRef")) for e in root.iter(OFFICE + "File"))
    base = os.path.dirname(main_path) if main_path else os.getcwd()
    check(mains == ([os.path.relpath(main_path, base)] if main_path else []), f"main file entries {mains}")
    expected = sorted([os.path.relpath(p, base) for p in others] + ["filelist.xml"])
    check(listed == expected, f"file entries {listed}, expected {expected}")


def main():
    archive, folder, main_name = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    main_path = None if main_name == "-" else os.path.join(folder, main_name)
    raw = open(archive, "rb").read()
    message = email.message_from_bytes(raw)
    check(message.get_content_type() == "multipart/related", "not multipart/related")
    check(message["Content-Transfer-Encoding"] == "8bit", "container encoding is not 8bit")
    boundary = message.get_boundary()
    delimiter = ("--" + boundary).encode()
    parts = message.get_payload()
    # The raw bytes of each part, between the delimiter lines.
    raw_parts = raw.split(b"\r\n" + delimiter)[1:-1]
    check(len(raw_parts) == len(parts), "parts split differently")

    files = folder_files(folder)
    unpacked = set(files)
    file_list_path = os.path.join(os.path.dirname(main_path) if main_path else os.getcwd(), "filelist.xml")
    for index, part in enumerate(parts):
        raw_part = raw_parts[index] if index < len(raw_parts) else b""
        check(delimiter not in raw_part, f"part {index} holds the boundary")
        path = url_path(part["Content-Location"])
        encoding = part["Content-Transfer-Encoding"]
        data = part.get_payload(decode=True)
        if path == file_list_path:
            check(encoding == "8bit", "file list is not 8bit")
            check_file_list(data, main_path, [p for p in files if p != main_path])
            continue
        check(path in unpacked, f"unexpected or repeated part {path}")
        unpacked.discard(path)
        content = open(path, "rb").read()
        if encoding == "8bit":
            check(data == re.sub(rb"[\r\n]+", b"\r\n", content), f"8bit part {path} differs")
            body = raw_part.split(b"\r\n\r\n", 1)[1]
            check(re.search(rb"(?<!\r)\n", body) is None, f"8bit part {path} has a line without CR")
        else:
            check(encoding == "base64", f"{path} has encoding {encoding}")
            check(data == content, f"base64 part {path} differs")
            body = raw_part.split(b"\r\n\r\n", 1)[1]
            lines = body.rstrip(b"\r\n").split(b"\n")
            check(all(len(line) <= 76 and b"\r" not in line for line in lines), f"{path}: bad base64 lines")
    check(not unpacked, f"files not packed: {sorted(unpacked)}")
    if main_path:
        check(url_path(parts[0]["Content-Location"]) == main_path, "the main page is not the first part")
        check(parts[0].get_content_type() == "text/html", "the main page is not text/html")
    if errors:
        print("\n".join(errors))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
