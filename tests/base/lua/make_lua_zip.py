#!/usr/bin/python3
"""Writes the script archive "lua.zip" that the engine's require_from_lib reads.

    make_lua_zip.py OUT.zip

Entries: tables.lua and sub/nested.lua return tables, noresult.lua returns
nothing but sets a global, broken.lua does not compile, raises.lua fails when
run, compiled.lua holds a chunk precompiled by the reference luac5.1.
"""
import subprocess
import sys
import tempfile
import zipfile
import os


def compiled_chunk():
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "c.lua")
        output = os.path.join(folder, "c.out")
        with open(source, "w") as f:
            f.write("return { name = 'compiled' }\n")
        subprocess.run(["luac5.1", "-o", output, source], check=True)
        with open(output, "rb") as f:
            return f.read()


def main():
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("tables.lua", "return { name = 'tables' }\n")
        archive.writestr("sub/nested.lua", "return 'nested'\n")
        archive.writestr("noresult.lua", "set_by_module = ...\n")
        archive.writestr("broken.lua", "return {\n")
        archive.writestr("raises.lua", "error('from module body')\n")
        archive.writestr("compiled.lua", compiled_chunk())


if __name__ == "__main__":
    main()
