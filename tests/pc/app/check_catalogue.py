#!/usr/bin/python3
"""Checks the program's catalogue against the keys in the sources: GNU
xgettext extracts every text passed to the translation (_(), wxGetTranslation,
wxTRANSLATE, wxPLURAL), GNU msgcmp finds the keys the catalogue lacks or
leaves untranslated, and a key that begins with a full stop must not show
that stop.

usage: check_catalogue.py SOURCE_DIR CATALOGUE.po
"""
import ast
import json
import os
import subprocess
import sys
import tempfile

FOLDERS = ("pc", "base", "common")
# Keys a user meets in the export dialog and in exported file names.
KNOWN = {".Top view": "Top view", ".Cross section": "Cross section", ".Current view": "Current view",
         ".EM-Sensor": "EM-Sensor", ".Yes": "Yes"}


def sources(root):
    found = []
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            found += [os.path.join(directory, n) for n in names if n.endswith((".cpp", ".h"))]
    return sorted(found)


def entries(po):
    """msgid -> msgstr of a catalogue; msgcat still breaks texts after each
    newline, continued on lines of their own."""
    text = subprocess.run(["msgcat", "--no-wrap", "--no-location", po], check=True, capture_output=True,
                          text=True).stdout
    fields = []
    for line in text.splitlines():
        for keyword in ("msgid ", "msgstr "):
            if line.startswith(keyword):
                fields.append([keyword.strip(), ast.literal_eval(line[len(keyword):])])
        if line.startswith('"') and fields:
            # the C escapes msgcat writes read as Python ones
            fields[-1][1] += ast.literal_eval(line)
    result = {}
    for (kind, msgid), (next_kind, msgstr) in zip(fields, fields[1:]):
        if kind == "msgid" and next_kind == "msgstr":
            result[msgid] = msgstr
    return result


def main(root, po):
    with tempfile.TemporaryDirectory() as folder:
        files = os.path.join(folder, "files.txt")
        with open(files, "w") as f:
            f.write("\n".join(sources(root)) + "\n")
        pot = os.path.join(folder, "keys.pot")
        subprocess.run(["xgettext", "--from-code=UTF-8", "-C", "--no-location", "-k_", "-kwxGetTranslation",
                        "-kwxTRANSLATE", "-kwxPLURAL:1,2", "--files-from=" + files, "-o", pot], check=True)
        keys = entries(pot)
        failures = [f"xgettext did not find {key!r}" for key in KNOWN if key not in keys]
        compared = subprocess.run(["msgcmp", "-N", po, pot], capture_output=True, text=True)
        if compared.returncode != 0:
            failures.append("keys the catalogue lacks or leaves untranslated:\n" + compared.stderr)
    catalogue = entries(po)
    for key in sorted(k for k in keys if k and not catalogue.get(k)):
        failures.append(f"add to the catalogue:\nmsgid {json.dumps(key)}\nmsgstr {json.dumps(key.lstrip('.'))}")
    for key, shown in KNOWN.items():
        if catalogue.get(key) != shown:
            failures.append(f"{key!r} shows {catalogue.get(key)!r}, not {shown!r}")
    for key, shown in catalogue.items():
        if key.startswith(".") and shown.startswith("."):
            failures.append(f"{key!r} shows its full stop")
    print(f"{len(keys) - 1} keys in the sources, {len(catalogue) - 1} in the catalogue")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
