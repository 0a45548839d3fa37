#!/usr/bin/python3
"""Drives the real KD700PCSW program's script command on a private X display
with a window manager: a chosen script runs, a runaway one hits its time limit,
hostile ones fail and the program answers afterwards.

usage: program_scripts_test.py PROGRAM TOOLS_DIR (tests/pc/app/program_case.py)
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from program_driver import (TITLE, key, read_settings, wait_for, window_name, windows)  # noqa: E402
from program_case import FILE_DIALOGS, ProgramCase, main  # noqa: E402


class ProgramScriptsTest(ProgramCase):
    def test_script_command_runs_the_chosen_script(self):
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        good = os.path.join(scripts, "good.lua")
        written = os.path.join(self.folder, "written.txt")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        bad = os.path.join(scripts, "bad.lua")
        with open(bad, "w") as f:
            f.write("error('stop here')\n")
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", bad)
        self.dismiss_message(program)
        self.close(program, window)
        self.assertEqual(read_settings(program.settings_file).get("root", "LastOpenScriptPath"), scripts)

    def test_runaway_script_hits_the_time_limit_and_the_next_one_runs(self):
        # A log pane tall enough for the script's lines.
        self.settings_before_start("[Lua]\nRunTimeLimit=3\n[Positions]\nLogSash=-400\n")
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        loop = os.path.join(scripts, "loop.lua")
        with open(loop, "w") as f:
            f.write('print("counting sheep")\nwhile true do end\n')
        written = os.path.join(self.folder, "written.txt")
        good = os.path.join(scripts, "good.lua")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        program = self.start(["-dev"])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+l")
        self.assert_at_rest(program)
        started = time.monotonic()
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", loop)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        box = wait_for(lambda: self.dialogs(program), 60)
        self.assertTrue(box, "no failure box")
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        self.assert_at_rest(program)
        self.screenshot("time_limit_box.png")
        self.dismiss_message(program)
        self.assert_at_rest(program)
        self.screenshot("time_limit_log.png")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        self.assert_at_rest(program)
        self.screenshot("script_succeeded.png")
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        self.close(program, window)

    def test_hostile_scripts_fail_and_the_program_answers_afterwards(self):
        # The three worst: one overflowed the C stack, two ran for ever with
        # Lua's hook off. Each ends in the failure box within its limit.
        self.settings_before_start("[Lua]\nRunTimeLimit=2\n[Positions]\nLogSash=-400\n")
        scripts = os.path.join(self.folder, "scripts")
        os.makedirs(scripts)
        hostile = {
            "pattern.lua": "string.find(string.rep('a', 300000), string.rep('a?', 300000))\n",
            "finalizer.lua": "local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end\n",
            "handler.lua": "xpcall(function() while true do end end, function() while true do end end)\n",
        }
        for name, text in hostile.items():
            with open(os.path.join(scripts, name), "w") as f:
                f.write(text)
        written = os.path.join(self.folder, "written.txt")
        good = os.path.join(scripts, "good.lua")
        with open(good, "w") as f:
            f.write(f'local f = io.open("{written}", "w")\nf:write("ran")\nf:close()\n')
        program = self.start(["-dev", "-in", self.scan])
        window = self.wait_title(TITLE)
        self.assert_at_rest(program)
        key(window, "ctrl+l")
        self.assert_at_rest(program)
        for name in hostile:
            # Processor time: the clock of a busy machine runs on while the
            # program waits for its turn.
            used = program.cpu_seconds()
            key(window, "ctrl+e")
            self.choose_file("^Select script file$", os.path.join(scripts, name))
            self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
            box = wait_for(lambda: [w for w in self.dialogs(program) if window_name(w) not in FILE_DIALOGS], 120)
            self.assertTrue(box, f"no failure box for {name}")
            self.assertLess(program.cpu_seconds() - used, 15, name)
            self.assert_at_rest(program)
            self.screenshot(f"hostile_{name}.png")
            self.dismiss_message(program)
            self.assertIsNone(program.process.poll(), f"the program ended after {name}")
            self.assert_at_rest(program)
        self.screenshot("hostile_log.png")
        key(window, "ctrl+e")
        self.choose_file("^Select script file$", good)
        self.assertTrue(wait_for(lambda: not windows("^Select script file$"), 20))
        self.dismiss_message(program)
        with open(written) as f:
            self.assertEqual(f.read(), "ran")
        self.close(program, window)



if __name__ == "__main__":
    main()
