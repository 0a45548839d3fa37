#!/usr/bin/python3
"""Checks resources.zip with unzip and ImageMagick's identify.

usage: check_archive.py resources.zip
"""
import os
import subprocess
import sys
import tempfile
import unittest

ARCHIVE = None

# Member -> picture size (width, height); None for the text.
MEMBERS = {
    "licenses.txt": None,
    "res/About-Header.png": (650, 47),
    "res/disclaimer.png": None,
    "res/Header-Talvo.png": (106, 24),
    "res/Header-Title.png": (198, 24),
    "res/project_management_1.png": (16, 16),
    "res/analysis.png": (16, 16),
    "res/kd700pravik.ico": None,
    "res/pictoEM_black.png": (11, 26),
    "res/thickness_small.png": (11, 16),
    "res/depth_small.png": (11, 16),
    "res/tb_add.png": (16, 16),
    "res/tb_edit.png": (16, 16),
    "res/tb_delete.png": (16, 16),
    "res/tb_delete_all.png": (16, 16),
    "res/iPlay.png": (24, 24),
    "res/iPlay_disable.png": (24, 24),
    "res/iStop.png": (24, 24),
    "res/iNotes_small.png": (16, 20),
    "res/iNotes_small_disable.png": (16, 20),
    "res/iInvalidPreviewIcon.png": None,
}


class ArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run(["unzip", "-q", ARCHIVE, "-d", cls.folder.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def identify(self, member):
        out = subprocess.run(["identify", "-format", "%m %w %h\n", os.path.join(self.folder.name, member)],
                             capture_output=True, text=True, check=True).stdout
        kind, width, height = out.splitlines()[0].split()
        return kind, int(width), int(height)

    def test_unzip_finds_no_error(self):
        result = subprocess.run(["unzip", "-t", ARCHIVE], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("No errors detected", result.stdout)

    def test_every_member_is_there(self):
        listing = subprocess.run(["unzip", "-Z1", ARCHIVE], capture_output=True, text=True, check=True).stdout
        self.assertLessEqual(set(MEMBERS), set(listing.split()))

    def test_pictures_have_the_sizes_of_their_places(self):
        for member, size in MEMBERS.items():
            if member.endswith(".png"):
                kind, width, height = self.identify(member)
                self.assertEqual(kind, "PNG", member)
                if size:
                    self.assertEqual((width, height), size, member)
        self.assertEqual(self.identify("res/kd700pravik.ico")[0], "ICO")

    def test_licence_text_is_utf8(self):
        with open(os.path.join(self.folder.name, "licenses.txt"), encoding="utf-8") as f:
            text = f.read()
        for library in ("wxWidgets", "VTK", "HDF5", "Lua", "FFTW", "libcurl", "OpenSSL", "libsecret", "zlib"):
            self.assertIn(library, text)


if __name__ == "__main__":
    ARCHIVE = os.path.abspath(sys.argv[1])
    del sys.argv[1]
    unittest.main(verbosity=2)
