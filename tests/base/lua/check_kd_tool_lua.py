#!/usr/bin/python3
"""Runs the reference snippets through `kd-tool lua` and the reference
interpreter lua5.1 and compares the bytes; checks the N=V outputs, a failing
run's exit status, a time limit given on the command line and a scan opened
for the script.

    check_kd_tool_lua.py KD_TOOL SNIPPETS MAKE_REFLECTOR_SCAN
"""
import os
import subprocess
import sys
import tempfile


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=60, **kwargs)


def main():
    kd_tool, snippets, make_scan = sys.argv[1:4]
    reference = run(["lua5.1", snippets])
    assert reference.returncode == 0, reference.stderr
    ours = run([kd_tool, "lua", snippets, "--get", "n", "--get", "unset"])
    assert ours.returncode == 0, ours
    assert ours.stdout == reference.stdout + b"n=2.5\nunset=\n", (ours.stdout, reference.stdout)

    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "io.lua")
        with open(script, "w") as f:
            f.write("print(prm_a, type(prm_a)) result = prm_a .. '!'\n")
        result = run([kd_tool, "lua", script, "--set", "prm_a=5", "--get", "result"])
        assert result.returncode == 0 and result.stdout == b"5\tstring\nresult=5!\n", result

        failing = os.path.join(folder, "fails.lua")
        with open(failing, "w") as f:
            f.write("print('before') error('stop')\n")
        result = run([kd_tool, "lua", failing, "--get", "x"])
        assert result.returncode == 1, result
        assert result.stdout == b"before\nLua error (runtime error): [string \"print('before') error('stop')...\"]:1: stop\n", result

        looping = os.path.join(folder, "loops.lua")
        with open(looping, "w") as f:
            f.write("print('looping')\nwhile true do end\n")
        result = run([kd_tool, "lua", looping, "--time-limit", "1"])
        assert result.returncode == 1, result
        assert result.stdout.startswith(b"looping\nLua error (runtime error): "), result
        assert b"script exceeded its time limit of 1 s" in result.stdout, result

        assert run([kd_tool, "lua", looping, "--time-limit", "0"]).returncode == 1
        assert run([kd_tool, "lua", os.path.join(folder, "missing.lua")]).returncode == 1

        # --scan opens the file in a model first; one that is no scan ends the command.
        scan = os.path.join(folder, "reflectors.zscan")
        subprocess.run([sys.executable, make_scan, scan, "--samples", "32", "--ascans", "20"], check=True)
        result = run([kd_tool, "lua", script, "--scan", scan, "--set", "prm_a=6", "--get", "result"])
        assert result.returncode == 0 and result.stdout == b"6\tstring\nresult=6!\n", result
        result = run([kd_tool, "lua", script, "--scan", failing])
        assert result.returncode != 0 and result.stdout == b"", result
        assert b"Unknown file type" in result.stderr, result
    print("kd-tool lua matches lua5.1")


if __name__ == "__main__":
    main()
