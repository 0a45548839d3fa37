#!/usr/bin/python3
"""Drives the real KD700PCSW program's dialogs on a private X display with a
window manager: the disclaimer and its picture from the language folder, the
About and Settings dialogs from the menus, the start-up boxes (the start-up
script's failure, a configuration that fails to re-read, an insufficient
OpenGL).

usage: program_dialogs_test.py PROGRAM TOOLS_DIR (tests/pc/app/program_case.py)
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, geometry, key, main_window, pixels, read_settings, run, wait_for,  # noqa: E402
                            windows)
from program_case import KERNEL_CONFIG_WITH_TWO_ERRORS, ProgramCase, main  # noqa: E402


class ProgramDialogsTest(ProgramCase):
    def disclaimer(self, program):
        box = wait_for(lambda: windows("^Disclaimer - " + TITLE + "$"), 60)
        self.assertTrue(box, "no disclaimer")
        return box[0]

    def test_disclaimer_accepted_with_return_declined_with_escape_or_close_box(self):
        program = self.start([], disclaimer=True)
        key(self.disclaimer(program), "Return")
        self.close(program, self.wait_title(TITLE))
        # Nothing is stored: it comes again, and declining ends the program.
        # Escape, and the close box through the window manager.
        for answer in ("Escape", "alt+F4"):
            program = self.start([], disclaimer=True)
            key(self.disclaimer(program), answer)
            program.wait_exit()
            self.assertIsNone(main_window())

    def test_language_folder_picture_replaces_the_disclaimer(self):
        copy, folder = self.program_copy("with #, % and blanks")
        language = os.path.join(folder, "locale", "en_GB")
        # An invalid picture keeps the one from the archive (white ground).
        with open(os.path.join(language, "disclaimer.png"), "w") as f:
            f.write("not a picture")
        for expected in ((255, 255, 255), (0, 0, 255)):
            program = self.start([], disclaimer=True, program=copy)
            box = self.disclaimer(program)
            self.assert_at_rest(program)
            x, y, w, h = geometry(box)
            colours = pixels(self.screenshot("disclaimer.png"), x, y, w, h)
            self.assertGreater(colours.count(expected), w * h // 4, expected)
            key(box, "Escape")
            program.wait_exit()
            run("convert", "-size", "300x200", "xc:blue", "PNG24:" + os.path.join(language, "disclaimer.png"))

    def open_settings(self, program, window):
        self.assertTrue(program.choose_menu(window, "alt+v", "s"), "no menu")
        dialog = wait_for(lambda: windows("^LX9 Settings$"), 20)
        self.assertTrue(dialog, "View > Settings... opened no settings dialog")
        self.assert_at_rest(program)
        return dialog[0]

    def test_about_from_the_help_menu_shows_and_closes(self):
        program = self.start([])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        self.assertTrue(program.choose_menu(window, "alt+h", "a"), "no menu")
        about = wait_for(lambda: windows("^About$"), 20)
        self.assertTrue(about, "Help > About... opened no About dialog")
        self.assert_at_rest(program)
        self.screenshot("about_from_menu.png")
        # "Close" sits centred at the dialog's bottom.
        _, _, w, h = geometry(about[0])
        run("xdotool", "mousemove", "--window", about[0], str(w // 2), str(h - 23), "click", "1")
        self.assertTrue(wait_for(lambda: not windows("^About$"), 10), "the About dialog stayed")
        self.close(program, window)

    def test_settings_from_the_view_menu_list_the_catalogues_and_the_em_module(self):
        copy, folder = self.program_copy("languages")
        catalogue = os.path.join(folder, "locale", "ja")
        os.makedirs(catalogue)
        po = os.path.join(self.folder, "ja.po")
        with open(po, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr "Language: ja\\nMIME-Version: 1.0\\nContent-Type: text/plain; charset=UTF-8\\n"\n\n'
                    'msgid "Please translate *this string* with the *real* native language name"\n'
                    'msgstr "Nihongo"\n')
        subprocess.check_call(["msgfmt", "-o", os.path.join(catalogue, "KD700PCSW.mo"), po])
        program = self.start(["-emsensor"], program=copy)
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        dialog = self.open_settings(program, window)
        # The catalogue's own name for its language is the second entry of
        # the language choice (after "English (United Kingdom)").
        run("xdotool", "mousemove", "--window", dialog, "190", "67", "click", "1")
        self.assert_at_rest(program)
        self.screenshot("settings_languages.png")
        run("xdotool", "mousemove_relative", "--", "0", "30", "click", "1")
        self.assert_at_rest(program)
        self.screenshot("settings.png")
        # Return would open the focused choice again: OK is clicked.
        run("xdotool", "mousemove", "--window", dialog, "243", "298", "click", "1")
        # Another language brings the restart notice.
        notice = wait_for(lambda: windows("^Language Selection$"), 20)
        self.assertTrue(notice, "no restart notice")
        key(notice[0], "Return")
        self.assertTrue(wait_for(lambda: not windows("^LX9 Settings$"), 10), "OK did not close the dialog")
        self.close(program, window)
        settings = read_settings(program.settings_file)
        self.assertEqual(settings.get("root", "Language"), "ja")
        # Missing at the start and not changed: the listed EM module's switch
        # and the proxy server stay missing, which reads as off and none.
        self.assertEqual(settings.get("Modules/kd700_em_data", "Enable", fallback="0"), "0", "the listed EM module")
        self.assertEqual(settings.get("Proxy", "Server", fallback=""), "")
        for name in ("ServerPort", "UserName", "Password", "AuthMethods", "Enabled"):
            self.assertTrue(settings.has_option("Proxy", name), name)

    def test_init_script_comes_from_the_configuration_folder(self):
        # A broken script in the working folder is never run; the one in the
        # configuration folder is, and its failure is reported.
        work = os.path.join(self.folder, "work")
        os.makedirs(work)
        with open(os.path.join(work, "init.lua"), "w") as f:
            f.write("this is not lua\n")
        program = self.start([], cwd=work)
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        self.assertFalse(self.dialogs(program), "the working folder's init.lua was run")
        self.close(program, window)
        config = os.path.join(self.folder, "xdg_config_home", "TPX")
        os.makedirs(config, exist_ok=True)
        shutil.move(os.path.join(work, "init.lua"), os.path.join(config, "init.lua"))
        program = self.start([], cwd=work)
        self.dismiss_message(program)
        self.close(program, self.wait_title(TITLE))

    def test_endless_init_script_runs_under_its_stop_message_over_the_window(self):
        # The window is up when the script starts, with the stop message over
        # it; Escape stops the script, and its failure is reported.
        config = os.path.join(self.folder, "xdg_config_home", "TPX")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "init.lua"), "w") as f:
            f.write("while true do end\n")
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assertTrue(wait_for(program.busy_messages, 60, 0.1), "no stop message over the window")
        self.screenshot("init_script_running.png")
        self.assertTrue(program.stop_script(), "the program did not see Escape")
        self.dismiss_message(program)
        self.close(program, window)

    def test_kernel_config_reread_errors_give_one_box(self):
        # Two stages complain on re-reading this configuration.
        config = os.path.join(self.folder, "xdg_config_home", "TPX", "kernel.cfg")
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(KERNEL_CONFIG_WITH_TWO_ERRORS)
        program = self.start([])
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertEqual(len(box), 1, "not one box")
        self.assert_at_rest(program)
        self.screenshot("kernel_config.png")
        key(box[0], "Return")
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        self.assertFalse(self.dialogs(program), "a second box")
        self.close(program, window)


    def test_insufficient_opengl_is_reported_unless_switched_off(self):
        program = self.start([], env_extra={"MESA_GL_VERSION_OVERRIDE": "2.0"})
        box = wait_for(lambda: windows("^Insufficient OpenGL profile$"), 30)
        self.assertTrue(box, "no requirements box")
        key(box[0], "Return")
        self.close(program, self.wait_title(TITLE))
        program = self.start(["-noglcheck"], env_extra={"MESA_GL_VERSION_OVERRIDE": "2.0"})
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        self.assertFalse(windows("^Insufficient OpenGL profile$"))
        self.close(program, window)


if __name__ == "__main__":
    main()
