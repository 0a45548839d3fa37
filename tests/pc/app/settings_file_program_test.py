#!/usr/bin/python3
"""The real program on a settings file that others write too.

- Two windows: B starts on fresh settings, A then picks an archive folder and
  a project and closes; another program adds a key while B runs; B closes.
  The third start shows A's archive with A's project selected, and the other
  program's key is still in the file.
- Files another program or a damaged disk left (NUL bytes, UTF-16, Latin-1
  values, a 40 MB line): the program starts, the units are changed in the
  settings dialog, the program closes. Every line of the file but those of
  the keys the program wrote is still there, byte for byte and in its order.

usage: settings_file_program_test.py PROGRAM TOOLS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "transfer"))
from program_case import ProgramCase, main  # noqa: E402
from program_driver import (TITLE, geometry, read_settings, run, settings_file,  # noqa: E402
                            wait_for, windows, write_settings)
import transfer_program_test as transfer  # noqa: E402

# The archive lists' selection, drawn over their white ground.
SELECTED = (lambda p: (p[..., 2] > 200) & (p[..., 0] < 120))


def lines(data, encoding):
    """The file's lines as (group, name, bytes): name None for a line that is
    no entry, "[" for a header."""
    newline = "\n".encode(encoding)
    bom = b"\xff\xfe" if encoding == "utf-16-le" else b""
    data = data[len(bom):] if data.startswith(bom) else data
    found, group = [], ""
    units = len(newline)
    start = 0
    while start < len(data):
        end = start
        while end < len(data) and data[end:end + units] != newline:
            end += units
        raw = data[start:end + units]
        text = raw.decode(encoding, errors="replace").replace("\0", "").strip()
        if text.startswith("[") and "]" in text:
            group = text[1:text.index("]")]
            found.append((group, "[", raw))
        elif "=" in text and not text.startswith((";", "#")):
            found.append((group, text.split("=", 1)[0].strip(), raw))
        else:
            found.append((group, None, raw))
        start = end + units
    return found


class SettingsFileProgramTest(ProgramCase):
    def run_in(self, name, shared, **kw):
        """A run in a folder of its own on the settings below shared."""
        folder = os.path.join(self.folder, name)
        program = self.start(folder=folder, env_extra={"XDG_CONFIG_HOME": os.path.join(shared, "xdg_config_home")},
                             **kw)
        window = program.main_window()
        self.assertIsNotNone(window, "no main window")
        self.assert_at_rest(program)
        return program, window

    def archive_lists(self, window, name):
        pixels = transfer.screen(self.screenshot(name))
        pixels[SELECTED(pixels)] = 255
        lists = transfer.Lists(pixels, geometry(window))
        self.assertIn("archive projects", lists.areas, lists.areas)
        return lists

    def scan_rows(self, lists, count, name):
        """Waits for the archive's scan list to show count rows, which tells
        the selected project (one scan for Bridge, two for Tunnel)."""
        def rows():
            pixels = transfer.screen(self.screenshot(name))
            return len(lists.rows(pixels, "archive scans")) == count
        return wait_for(rows, 20)

    def test_a_window_started_on_fresh_settings_keeps_what_another_stored(self):
        transfer.TOOLS = self.TOOLS
        archive = os.path.join(self.folder, "archive")
        transfer.make_project(archive, "Bridge", ["B1.zscan"])
        transfer.make_project(archive, "Tunnel", ["T1.zscan", "T2.zscan"])
        write_settings(self.folder)
        path = settings_file(self.folder)
        second, second_window = self.run_in("second", self.folder)
        first, first_window = self.run_in("first", self.folder)

        lists = self.archive_lists(first_window, "lists")
        rows = transfer.TransferProgramTest.type_archive(self, lists, archive, 2)
        transfer.click(rows[1])
        self.assertTrue(self.scan_rows(lists, 2, "picked"), "Tunnel's scans are not shown")
        self.assert_at_rest(first)
        self.close(first, first_window)
        settings = read_settings(path)
        self.assertEqual(settings.get("root", "ArchivePath"), archive)
        self.assertEqual(settings.get("root", "SelectedArchiveProject"), "Tunnel")

        # Another program adds a key while the second window runs, as an
        # editor saves: a new file renamed over the old.
        with open(path, "rb") as f:
            data = f.read()
        with open(path + ".new", "wb") as f:
            f.write(data + b"[Other]\nWrittenBy=another program\n")
        os.rename(path + ".new", path)
        self.close(second, second_window)
        settings = read_settings(path)
        self.assertEqual(settings.get("root", "ArchivePath"), archive)
        self.assertEqual(settings.get("root", "SelectedArchiveProject"), "Tunnel")
        self.assertEqual(settings.get("ArchiveList", "RecentCount"), "1")
        self.assertEqual(settings.get("ArchiveList", "Recent1"), archive)
        self.assertEqual(settings.get("Other", "WrittenBy"), "another program")

        third, third_window = self.run_in("third", self.folder)
        lists = self.archive_lists(third_window, "restarted")
        self.assertEqual(len(lists.rows(transfer.screen(self.screenshot("rows")), "archive projects")), 2)
        self.assertTrue(self.scan_rows(lists, 2, "restarted-scans"), "Tunnel is not selected again")
        self.close(third, third_window)

    def change_units(self, program, window):
        """View > Settings..., Imperial chosen in the units choice, OK."""
        self.assertTrue(program.choose_menu(window, "alt+v", "s"), "no menu")
        dialog = wait_for(lambda: windows("^LX9 Settings$"), 60)
        self.assertTrue(dialog, "no settings dialog")
        self.assert_at_rest(program)
        # The units choice is the second row of the page.
        run("xdotool", "mousemove", "--window", dialog[0], "240", "109", "click", "1")
        self.assert_at_rest(program)
        run("xdotool", "key", "Down", "Return")
        self.assert_at_rest(program)
        self.screenshot("imperial")
        run("xdotool", "mousemove", "--window", dialog[0], "243", "298", "click", "1")
        self.assertTrue(wait_for(lambda: not windows("^LX9 Settings$"), 20), "OK did not close the dialog")

    def test_a_foreign_or_damaged_file_keeps_every_line_not_written(self):
        big = "v" * (40 * 1024 * 1024)
        cases = [
            ("NUL bytes", b"NoDisclaimer=1\n; \0\0\0 damaged\nNote=a\0b\n[Positions]\nLogSash=-100\n"
                          b"\0\0\0\0\n[Other]\nK=1\n", "utf-8"),
            ("Latin-1 values", b"NoDisclaimer=1\nOwner=M\xfcller\n[Other]\nPlace=K\xf6ln\n", "utf-8"),
            ("UTF-16", b"\xff\xfe" + "NoDisclaimer=1\r\nOwner=M\xfcller\r\n[Other]\r\nK=1\r\n".encode("utf-16-le"),
             "utf-16-le"),
            ("a 40 MB line", ("NoDisclaimer=1\n[Other]\nBig=" + big + "\nK=1\n").encode(), "utf-8"),
        ]
        for name, data, encoding in cases:
            with self.subTest(name):
                path = settings_file(self.folder)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
                program = self.start([])
                window = self.wait_title(TITLE, 180)
                self.assert_at_rest(program)
                self.change_units(program, window)
                self.close(program, window)
                with open(path, "rb") as f:
                    after = f.read()
                before_lines, after_lines = lines(data, encoding), lines(after, encoding)
                old = {raw for _, _, raw in before_lines}
                # The keys the program wrote and the headers it added.
                written = {(group, key) for group, key, raw in after_lines if key and raw not in old}
                self.assertIn(("", "Units"), written)
                self.assertFalse({k for k in written if k[1] in ("Note", "Owner", "Place", "Big", "K")}, written)
                kept = [raw for group, key, raw in before_lines if (group, key) not in written]
                self.assertEqual([raw for group, key, raw in after_lines if (group, key) not in written], kept)
                units = [raw for group, key, raw in after_lines if (group, key) == ("", "Units")]
                self.assertEqual([u.decode(encoding).strip() for u in units], ["Units=Imperial"])


if __name__ == "__main__":
    main()
