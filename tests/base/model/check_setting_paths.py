#!/usr/bin/python3
"""Each stored setting's key is spelled once in base/: in the settings table
(base/model/SettingDescriptors.cpp). Every path of the table is read from the
table's source; each key that names one setting there (not the members that
every object has: "Visible", "Color", "X", "Y", "Z") must occur as a string
literal in no other file of base/, except in the records listed below, which
are other documents that happen to share a member name. The surface threshold
and the contrast have one range: no caller clamps them with numbers of its
own.

    check_setting_paths.py SOURCE_DIR
"""

import os
import re
import sys

TABLE = "base/model/SettingDescriptors.cpp"
SHARED_MEMBERS = {"Visible", "Color", "X", "Y", "Z", "Processing", "Visualization", "3D", "Common",
                  "CrossSections", "Cursor"}
# (file, key): another document's member of the same name.
OTHER_DOCUMENTS = {
    # The depth calibration's record of the parameters it was taken with.
    ("base/model/ModelCalibration.cpp", "Permittivity"),
    ("base/model/ModelCalibration.cpp", "TimeZero"),
    ("base/model/ModelCalibration.cpp", "MigrationAlgorithm"),
    # An overlay layer's own permittivity.
    ("base/model/OverlayList.cpp", "Permittivity"),
    # The scan readers fill the document's permittivity, also from the oldest
    # formats' property records, before the model applies anything.
    ("base/zscan/ZscanReader.cpp", "Permittivity"),
    ("base/zscan/FileTypes.cpp", "Permittivity"),
    ("base/zemf/ScanReadZemf.cpp", "Permittivity"),
    # Older files' layout, moved to today's by the file reader.
    ("base/zscan/ZscanWriter.cpp", "TimeZero"),
    ("base/zscan/ZscanWriter.cpp", "SumUpThickness"),
    ("base/zscan/ZscanWriter.cpp", "Contrast"),
    # The EM sensor's view record and the project records.
    ("base/zemf/ZemfSettings.cpp", "Contrast"),
    ("base/zemf/ZemfSettings.cpp", "Data"),
    ("base/scan/EMSettings.cpp", "Data"),
    ("base/scan/EMSettings.h", "Data"),
    ("base/project/LocalScan.cpp", "Comment"),
    ("base/project/ProjectInfo.cpp", "Comment"),
    ("base/scan/ScanUserSettings.h", "Comment"),
    # The start point of the scan's metadata, not the 3D marker's settings.
    ("base/zemf/ReferenceMetaData.cpp", "StartPoint"),
    ("base/scan/Scan.cpp", "StartPoint"),
    ("base/zscan/FileTypes.cpp", "StartPoint"),
}
# A caller that clamps one of these with its own numbers keeps a second range.
# A row reached by its name, which is often its key as well.
BY_NAME = re.compile(r'\b(?:Row|HeldIn|ChoiceOf|Ranged)\(\s*"[^"]*"|\bSetStored\([^,()"]*,\s*"[^"]*"')
OWN_RANGE = re.compile(r"(SetSurfaceThreshold|SetCrossSectionContrast|SetCrossSectionOpacity)\(.*"
                       r"(clamp|ClampedInteger|Percent)\(")


def table_keys(source):
    text = open(os.path.join(source, TABLE), encoding="utf-8").read()
    keys = set()
    for path in re.findall(r"\{(\"[^{}]*\")\}", text):
        for key in re.findall(r"\"([^\"]+)\"", path):
            keys.add(key)
    return keys - SHARED_MEMBERS


def main():
    source = sys.argv[1]
    keys = table_keys(source)
    failures = []
    if len(keys) < 20:
        failures.append("only %d keys found in the table: %s" % (len(keys), sorted(keys)))
    for folder in ("base", "pc", "tools"):
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                relative = os.path.relpath(path, source)
                text = open(path, encoding="utf-8", errors="replace").read()
                keyed = BY_NAME.sub("", text)
                for number, line in enumerate(text.splitlines(), 1):
                    if OWN_RANGE.search(line):
                        failures.append("%s:%d clamps with a range of its own: %s" % (relative, number, line.strip()))
                if folder != "base" or relative == TABLE:
                    continue
                for key in keys:
                    if '"%s"' % key in keyed and (relative, key) not in OTHER_DOCUMENTS:
                        failures.append("%s spells the stored key \"%s\"" % (relative, key))
    for failure in failures:
        print("FAIL:", failure)
    print("%d table keys checked" % len(keys))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
