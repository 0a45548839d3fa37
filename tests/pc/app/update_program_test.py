#!/usr/bin/python3
"""The update check of a program start, driven from outside on a private X
display against the loopback update server of the downloader's tests.

usage: update_program_test.py PROGRAM TOOLS_DIR SERVER_SCRIPT
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_test  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (client_box, geometry, key, pixels, run, wait_for, window_manager, window_name,  # noqa: E402
                            write_settings)

SERVER = None


class UpdateServer:
    def __init__(self, folder):
        self.folder = folder
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, folder, "user", "secret"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline().split()[0])

    def url(self, path):
        return f"https://127.0.0.1:{self.port}/{path}"

    def offer(self, name, data):
        with open(os.path.join(self.folder, "files", name), "wb") as f:
            f.write(data)

    def connected(self):
        """Whether a client holds a connection to the server."""
        return run("ss", "-Htn", "state", "established", f"( sport = :{self.port} )").stdout.strip() != ""

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)
        self.process.stdout.close()


class UpdateProgramTest(program_test.ProgramTest):
    def setUp(self):
        super().setUp()
        self.server = UpdateServer(tempfile.mkdtemp(prefix="kd700-server-", dir=self.folder))
        self.package = b"installer " * 5000
        self.server.offer("package.bin", self.package)
        self.server.offer("notes.html", b"<html><body><h1>What is new in 6170</h1></body></html>")
        self.offer_feed(hashlib.md5(self.package).hexdigest())

    def offer_feed(self, md5, package="files/package.bin"):
        self.server.offer("feed.xml", f"""<rss><channel><language>en</language><item>
            <title>Version 6170</title>
            <sparkle:releaseNotesLink>{self.server.url("files/notes.html")}</sparkle:releaseNotesLink>
            <enclosure url="{self.server.url(package)}" sparkle:version="6170" sparkle:md5="{md5}"/>
            </item></channel></rss>""".encode())

    def tearDown(self):
        self.server.stop()
        super().tearDown()

    def start_with_feed(self, feed):
        write_settings(self.folder, f"[AppCast]\nPravik={feed}\n")
        ca = os.path.join(self.server.folder, "ca.pem")
        return self.start([], env_extra={"CURL_CA_BUNDLE": ca})

    def question(self, program):
        boxes = wait_for(lambda: self.dialogs(program), 60)
        self.assertTrue(boxes, "no update question")
        return boxes[0]

    def test_question_answered_no_opens_nothing(self):
        program = self.start_with_feed(self.server.url("files/feed.xml"))
        window = self.wait_title(program_test.TITLE)
        key(self.question(program), "Escape")
        self.assert_at_rest(program)
        self.assertEqual(self.dialogs(program), [])
        self.close(program, window)

    def test_question_answered_yes_opens_about_on_the_software_page(self):
        program = self.start_with_feed(self.server.url("files/feed.xml"))
        window = self.wait_title(program_test.TITLE)
        key(self.question(program), "Return")
        about = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) == "About"], 30)
        self.assertTrue(about, "no About dialog")
        self.screenshot("about.png")
        key(about[0], "Escape")
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10))
        cache = os.path.join(self.folder, "xdg_cache_home", "TPX", "updater")
        self.assertEqual(sorted(os.listdir(cache)), ["feed.xml", "notes.html"])
        self.close(program, window)

    def open_about(self, program):
        key(self.question(program), "Return")
        about = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) == "About"], 30)
        self.assertTrue(about, "no About dialog")
        return about[0]

    def click_install(self, about):
        # "Download and install update..." sits at the page's bottom right.
        _, _, w, h = geometry(about)
        run("xdotool", "mousemove", "--window", about, str(w - 128), str(h - 73), "click", "1")

    def click_close(self, about):
        # "Close" sits centred at the dialog's bottom.
        _, _, w, h = geometry(about)
        run("xdotool", "mousemove", "--window", about, str(w // 2), str(h - 23), "click", "1")

    def test_verified_package_goes_to_the_desktop_and_the_program_ends(self):
        program = self.start_with_feed(self.server.url("files/feed.xml"))
        self.wait_title(program_test.TITLE)
        about = self.open_about(program)
        self.click_install(about)
        package = os.path.join(self.folder, "xdg_cache_home", "TPX", "updater", "package.bin")
        self.assertTrue(wait_for(lambda: os.path.exists(package), 30), "no package downloaded")
        # The progress dialog goes once the package is in place; the question
        # follows.
        ask = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in ("About", "Download")], 30)
        self.assertTrue(ask, "no installation question")
        key(ask[0], "Return")
        self.assertEqual(program.wait_exit(30), 0)
        with open(self.opened) as f:
            self.assertEqual(f.read().split(), [package])

    def test_wrong_digest_deletes_the_package_and_starts_nothing(self):
        self.offer_feed("0" * 32)
        program = self.start_with_feed(self.server.url("files/feed.xml"))
        window = self.wait_title(program_test.TITLE)
        about = self.open_about(program)
        self.click_install(about)
        package = os.path.join(self.folder, "xdg_cache_home", "TPX", "updater", "package.bin")
        self.assertTrue(wait_for(lambda: os.path.exists(package), 30), "no package downloaded")
        box = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in ("About", "Download")], 30)
        self.assertTrue(box, "no checksum box")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: not os.path.exists(package), 10), "the package stayed")
        self.assertTrue(wait_for(lambda: len(self.dialogs(program)) == 1, 10))
        self.click_close(about)
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10), "the About dialog stayed")
        self.close(program, window)
        self.assertFalse(os.path.exists(self.opened))

    def test_cancel_in_the_progress_dialog_gives_the_failure_box_and_leaves_no_file(self):
        self.offer_feed(hashlib.md5(self.package).hexdigest(), "slow/package.bin")
        program = self.start_with_feed(self.server.url("files/feed.xml"))
        window = self.wait_title(program_test.TITLE)
        about = self.open_about(program)
        self.click_install(about)
        progress = wait_for(lambda: [w for w in self.dialogs(program) if w != about], 30)
        self.assertTrue(progress, "no progress dialog")
        # The download drips on, the program never rests: the dialog is ready
        # once it shows more than its background.
        self.assertTrue(wait_for(lambda: len(set(pixels(self.screenshot("download_progress.png"),
                                                        *client_box(progress[0])))) > 3, 30),
                        "the progress dialog is not painted")
        key(progress[0], "Escape")
        # The failure box ("code 42", see the screenshot) replaces the
        # progress dialog.
        box = wait_for(lambda: [w for w in self.dialogs(program) if w not in (about, progress[0])], 30)
        self.assertTrue(box, "no failure box")
        self.assert_at_rest(program)
        self.screenshot("download_cancelled.png")
        key(box[0], "Return")
        self.assertTrue(wait_for(lambda: self.dialogs(program) == [about], 10))
        cache = os.path.join(self.folder, "xdg_cache_home", "TPX", "updater")
        self.assertEqual(sorted(os.listdir(cache)), ["feed.xml", "notes.html"])
        self.click_close(about)
        self.assertTrue(wait_for(lambda: not self.dialogs(program), 10), "the About dialog stayed")
        self.close(program, window)
        self.assertFalse(os.path.exists(self.opened))

    def test_closing_during_a_slow_check_ends_the_program(self):
        program = self.start_with_feed(self.server.url("slow/feed.xml"))
        window = self.wait_title(program_test.TITLE)
        self.assertTrue(wait_for(self.server.connected, 60), "the check did not start")
        start = time.monotonic()
        self.close(program, window)
        self.assertLess(time.monotonic() - start, 15)


if __name__ == "__main__":
    program_test.ProgramCase.PROGRAM, program_test.ProgramCase.TOOLS = (os.path.abspath(a) for a in sys.argv[1:3])
    SERVER = sys.argv[3]
    del sys.argv[1:4]
    # Only this file's cases, not those of the inherited class.
    names = [f"UpdateProgramTest.{n}" for n in vars(UpdateProgramTest) if n.startswith("test_")]
    with window_manager():
        unittest.main(defaultTest=names, verbosity=2)
