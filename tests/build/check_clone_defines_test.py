"""The define check finds the checkout's and the build's folders in any form
of define, and lets pass system paths, relative paths and Paths.cpp."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_clone_defines  # noqa: E402

FOLDERS = ("/src/kd", "/build/kd")


def command(source, *defines):
    return {"file": source, "command": "/usr/bin/c++ " + " ".join(defines) + " -o x.o -c " + source}


class CheckCloneDefinesTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (entry, defines reported)
            (command("/src/kd/a.cpp", '-DKD_SOURCE_DIR=\\"/src/kd\\"'), ['KD_SOURCE_DIR="/src/kd"']),
            (command("/src/kd/b.cpp", '-DFIXTURE=\\"/build/kd/tests/x.zscan\\"'),
             ['FIXTURE="/build/kd/tests/x.zscan"']),
            (command("/src/kd/c.cpp", "-D", "TOOL=/build/kd/tools/kd-tool"), ["TOOL=/build/kd/tools/kd-tool"]),
            ({"file": "/src/kd/d.cpp", "arguments": ["c++", '-DKD_BINARY_DIR="/build/kd"', "-c", "d.cpp"]},
             ['KD_BINARY_DIR="/build/kd"']),
            (command("/src/kd/e.cpp", '-DKD_PYTHON=\\"/usr/bin/python3\\"', '-DKD_TOOL=\\"tools/kd-tool\\"',
                     "-I/src/kd", "-isystem /build/kd/CMakeFiles"), []),
            (command("/src/kd/tests/support/Paths.cpp", '-DKD_SOURCE_DIR=\\"/src/kd\\"'), []),
        ]
        for entry, expected in cases:
            with self.subTest(source=entry["file"]):
                found = check_clone_defines.folder_defines([entry], FOLDERS)
                self.assertEqual([define for _, define in found], expected)


if __name__ == "__main__":
    unittest.main()
