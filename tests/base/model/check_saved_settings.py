#!/usr/bin/python3
"""What `kd-tool open FILE --save` writes into the user settings, byte for
byte, for every file of the generator's fixture set and for one scan of every
kind in every file version, compared with the stored golden text.

Only the settings are compared, never the radar samples: every dataset and
attribute below /UserSettings, read with h5py. The 3D camera follows the
scan's measured extent, so its object is replaced by a mark before the
comparison; everything else must stay the same bytes.

    check_saved_settings.py KD_TOOL MAKE_ZSCAN GOLDEN [--record]
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np

VERSIONS = [
    "1.0.0.0", "1.0.0.1", "1.0.1.0", "1.0.2.0", "1.0.3.0", "1.0.3.1", "1.0.3.2",
    "1.0.3.3", "1.0.3.4", "1.1.3.0", "2.0.0.0", "2.0.1.0", "2.1.0.0",
]
KINDS = ["quick", "4x4", "8x8"]
# The styled writer puts the camera's object on lines of its own, its members
# indented deeper than its closing brace.
CAMERA = re.compile(r'("Camera" : )\{\n(?:.*\n)*?(\s*)\}', re.MULTILINE)


def text_of(value):
    if isinstance(value, bytes):
        return value.decode("utf-8", "backslashreplace")
    if isinstance(value, np.ndarray):
        return json.dumps(value.tolist())
    if isinstance(value, (np.generic,)):
        return repr(value.item())
    return str(value)


def masked(text):
    return CAMERA.sub(lambda m: m.group(1) + "<camera>", text)


def settings_of(path):
    """Every dataset and attribute below /UserSettings as (name, text)."""
    out = []
    with h5py.File(path, "r") as f:
        if "UserSettings" not in f:
            return [("/UserSettings", "<missing>")]

        def visit(name, obj):
            full = "/UserSettings/" + name
            for key in sorted(obj.attrs.keys()):
                out.append((full + "@" + key, masked(text_of(obj.attrs[key]))))
            if isinstance(obj, h5py.Dataset):
                out.append((full + " " + str(obj.dtype), masked(text_of(obj[()]))))

        group = f["UserSettings"]
        for key in sorted(group.attrs.keys()):
            out.append(("/UserSettings@" + key, masked(text_of(group.attrs[key]))))
        group.visititems(visit)
    return out


def saved(kd_tool, source, folder):
    """The case's record: kd-tool's status and what the save left."""
    target = os.path.join(folder, os.path.basename(source))
    shutil.copyfile(source, target)
    run = subprocess.run([kd_tool, "open", target, "--save"], capture_output=True, timeout=600)
    record = {"status": run.returncode}
    if run.returncode == 0:
        record["settings"] = settings_of(target)
    return record


def main():
    kd_tool, generator, golden = sys.argv[1], sys.argv[2], sys.argv[3]
    record = "--record" in sys.argv[4:]
    with tempfile.TemporaryDirectory(prefix="check-saved-settings-") as folder:
        sources = os.path.join(folder, "sources")
        work = os.path.join(folder, "work")
        os.makedirs(work)
        subprocess.run(["/usr/bin/python3", generator, "fixtures", sources], check=True,
                       stdout=subprocess.DEVNULL)
        cases = {"fixtures/" + name: os.path.join(sources, name)
                 for name in sorted(os.listdir(sources)) if name.endswith(".zscan")}
        for kind in KINDS:
            for version in VERSIONS:
                name = "scan_%s_%s.zscan" % (kind, version)
                path = os.path.join(sources, name)
                subprocess.run(["/usr/bin/python3", generator, "scan", path, "--kind", kind, "--version", version,
                                "--samples", "32", "--ascans", "24", "--markers"],
                               check=True, stdout=subprocess.DEVNULL)
                cases["scans/" + name] = path
        results = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = {name: pool.submit(saved, kd_tool, path, work) for name, path in cases.items()}
            for name, future in futures.items():
                results[name] = future.result()

    text = json.dumps(results, indent=1, sort_keys=True, ensure_ascii=False) + "\n"
    if record:
        with open(golden, "w", encoding="utf-8") as f:
            f.write(text)
        print("recorded %d cases into %s" % (len(results), golden))
        return 0
    with open(golden, encoding="utf-8") as f:
        expected = json.load(f)
    # Compared as the golden text holds them (pairs as lists).
    results = json.loads(text)
    failures = 0
    for name in sorted(set(expected) | set(results)):
        want, got = expected.get(name), results.get(name)
        if want == got:
            continue
        failures += 1
        print("FAIL: %s" % name)
        if want is None or got is None:
            print("  only in %s" % ("the golden text" if got is None else "this run"))
            continue
        if want["status"] != got["status"]:
            print("  status %r, golden %r" % (got["status"], want["status"]))
        for (wname, wtext), (gname, gtext) in zip(want.get("settings", []), got.get("settings", [])):
            if wname != gname or wtext != gtext:
                print("  %s / %s differs:" % (wname, gname))
                for wline, gline in zip(wtext.splitlines(), gtext.splitlines()):
                    if wline != gline:
                        print("    golden: %s\n    now:    %s" % (wline, gline))
        if len(want.get("settings", [])) != len(got.get("settings", [])):
            print("  %d entries, golden %d" % (len(got.get("settings", [])), len(want.get("settings", []))))
    print("%d of %d cases differ" % (failures, len(results)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
