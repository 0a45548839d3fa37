#!/usr/bin/python3
"""Runs the reference snippets through `kd-tool lua` and the reference
interpreter lua5.1 and compares the bytes; checks the N=V outputs, a failing
run's exit status, a time limit given on the command line and a scan opened
for the script, whose processing parameters the script sets.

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

        # The processing parameters reach the opened scan's model; without a
        # scan the object says it is unusable and gives nothing.
        chain = os.path.join(folder, "chain.lua")
        with open(chain, "w") as f:
            f.write("local k = ProcessChain() k:SetConcrete(20) k:SetTimeZero(-3) k:SetFilterType('Median')\n"
                    "p, t, b = k:GetPermittivity(), k:GetTimeZero(), k:GetBgRemovalMode()\n")
        result = run([kd_tool, "lua", chain, "--scan", scan, "--get", "p", "--get", "t", "--get", "b"])
        assert result.returncode == 0 and result.stdout == b"b=median\np=12\nt=0\n", result
        # The getters' numbers print as lua5.1 prints the same values.
        printed = os.path.join(folder, "printed.lua")
        with open(printed, "w") as f:
            f.write("local k = ProcessChain() k:SetAntennaOffset(0.0555) k:SetConcrete(0.1) k:SetTimeZero(-3)\n"
                    "print(k:GetAntennaOffset(), k:GetPermittivity(), k:GetTimeZero() + 0.5)\n")
        with open(os.path.join(folder, "expected.lua"), "w") as f:
            f.write("print(55 / 1000, 0.5, 0 + 0.5)\n")
        expected = run(["lua5.1", os.path.join(folder, "expected.lua")])
        result = run([kd_tool, "lua", printed, "--scan", scan])
        assert result.returncode == 0 and result.stdout == expected.stdout, (result, expected)

        result = run([kd_tool, "lua", chain, "--get", "p"])
        assert result.returncode == 0, result
        assert result.stdout == b"Lua::ProcessChain: invalid object state!\n" * 6 + b"p=\n", result

        result = run([kd_tool, "lua", script, "--scan", failing])
        assert result.returncode != 0 and result.stdout == b"", result
        assert b"Unknown file type" in result.stderr, result
    print("kd-tool lua matches lua5.1")


if __name__ == "__main__":
    main()
