"""Checks the compile commands: no object but tests/support/Paths.cpp gets the
checkout's or the build's folder in a define. Such a define makes the object
differ from one clone to the next, and a compiler cache filled by a build in
one folder then misses for every clone in another (CI's case).

Usage: check_clone_defines.py compile_commands.json SOURCE_DIR BINARY_DIR
"""

import json
import shlex
import sys

ALLOWED = ("tests/support/Paths.cpp",)


def folder_defines(commands, folders):
    """(source, define) for each define whose value holds one of the folders,
    outside the allowed sources."""
    found = []
    for entry in commands:
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        source = entry["file"]
        if source.endswith(ALLOWED):
            continue
        defines = [w[2:] for w in words if w.startswith("-D")]
        defines += [b for a, b in zip(words, words[1:]) if a == "-D"]
        found += [(source, d) for d in defines if any(folder in d for folder in folders)]
    return found


def main():
    with open(sys.argv[1]) as f:
        commands = json.load(f)
    found = folder_defines(commands, sys.argv[2:4])
    for source, define in found:
        print(f"{source}: -D{define} names the checkout or the build folder; use KdTest::SourcePath or "
              "kd_test_paths")
    if not found:
        print(f"no define of the {len(commands)} compile commands names the checkout or the build folder")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
