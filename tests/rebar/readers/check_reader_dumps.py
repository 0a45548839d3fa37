#!/usr/bin/env python3
"""Dumps every older-format fixture with kd-tool vkf2xml and checks the dump.

Each dump must be well-formed (xmllint --noout), equal its kept golden file
(tests/data/rebar/readers/golden, gzip-compressed) and come out identical
under a comma-decimal locale (de_DE.UTF-8, generated with localedef into a
private folder; without it that part is skipped with a message).
KD_UPDATE_GOLDEN=1 rewrites the golden files.

Usage: check_reader_dumps.py KD_TOOL SOURCE_DIR
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

FILES = ["image.BAR", "quick.BAR", "bundle.BST", "image.RD", "image.XRD", "image.SRD", "quick.SRD",
         "block.SRD", "kbf/image.SRD"]


def dump(tool, folder, name, env=None):
    out = os.path.join(folder, "out.xml")
    if os.path.exists(out):
        os.remove(out)
    # Relative names: the documents of bundles and text exports keep the path.
    subprocess.run([tool, "vkf2xml", name, "out.xml"], cwd=folder, env=env, check=True)
    subprocess.run(["xmllint", "--noout", out], check=True)
    with open(out, "rb") as f:
        return f.read()


def german_locale(folder):
    locales = os.path.join(folder, "locales")
    os.makedirs(locales)
    result = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if result.returncode not in (0, 1) or not os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
        return None
    env = dict(os.environ, LOCPATH=locales, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8")
    return env


def main():
    tool, source = sys.argv[1], sys.argv[2]
    fixtures = os.path.join(source, "tests", "data", "rebar", "readers")
    golden_dir = os.path.join(fixtures, "golden")
    update = os.environ.get("KD_UPDATE_GOLDEN")
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(source, "tools", "make_bar.py"), folder], check=True)
        for name in os.listdir(fixtures):
            if name != "golden":
                path = os.path.join(fixtures, name)
                (shutil.copytree if os.path.isdir(path) else shutil.copy)(path, os.path.join(folder, name))
        german = german_locale(folder)
        if german is None:
            print("SKIP: de_DE.UTF-8 could not be generated with localedef; the locale comparison is left out")
        for name in FILES:
            text = dump(tool, folder, name)
            golden = os.path.join(golden_dir, name.replace("/", "-") + ".xml.gz")
            if update:
                with gzip.GzipFile(golden, "wb", mtime=0) as f:
                    f.write(text)
            with gzip.open(golden, "rb") as f:
                if f.read() != text:
                    print("FAIL: %s differs from %s" % (name, golden))
                    failures += 1
            if german is not None and dump(tool, folder, name, german) != text:
                print("FAIL: %s dumps differently under de_DE.UTF-8" % name)
                failures += 1
    print("%d of %d dumps failed" % (failures, len(FILES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
