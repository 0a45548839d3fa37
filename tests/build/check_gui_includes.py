"""Checks the sources: only pc/ (and its tests and benchmarks) may include a
wx window header, directly or through our own headers.

A wx header counts as a window header when it, or a wx header it includes,
declares a class derived from wxWindow: wx/button.h, wx/sizer.h, wx/msgdlg.h
and wx/wx.h are, wx/image.h, wx/log.h and wx/app.h are not. The link check
beside this one sees the libraries; this one also sees a header-only use and a
library that links wx core for its value types but reaches for a control.

Usage: check_gui_includes.py SOURCE_DIR WX_INCLUDE_DIR...
The first WX_INCLUDE_DIR that holds wx/window.h is the one read.
"""

import os
import re
import sys

GUI_FOLDERS = ("pc", "tests/pc", "bench/pc")
# Folders that exist to decide below the windows what the windows only ask
# and show: each must hold sources, so that moving them up into pc/ is seen.
BELOW_WINDOWS = ("base/session",)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CLASS = re.compile(r"\bclass\s+(?:WXDLLIMPEXP_\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def read_code(path):
    with open(path, errors="replace") as source:
        return COMMENT.sub("", source.read())


def window_headers(wx_root):
    """The wx headers (as "wx/...") that declare or include a window class."""
    declared, bases, includes = {}, {}, {}
    for folder, _, names in os.walk(os.path.join(wx_root, "wx")):
        for name in names:
            path = os.path.join(folder, name)
            header = os.path.relpath(path, wx_root)
            code = read_code(path)
            includes[header] = {n for _, n in INCLUDE.findall(code) if n.startswith("wx/")}
            for match in CLASS.finditer(code):
                declared.setdefault(header, set()).add(match.group(1))
                bases.setdefault(match.group(1), set()).update(re.findall(r"\bwx\w+", match.group(2)))
    windows = spread({"wxWindowBase", "wxWindow"}, bases)
    return spread({h for h, names in declared.items() if names & windows}, includes)


def spread(found, links):
    """found with every name whose links meet it, repeated until none joins."""
    found = set(found)
    grown = True
    while grown:
        grown = False
        for name, linked in links.items():
            if name not in found and linked & found:
                found.add(name)
                grown = True
    return found


def in_gui_folder(relative):
    return any(relative == gui or relative.startswith(gui + "/") for gui in GUI_FOLDERS)


def source_files(source_dir):
    for folder, subfolders, names in os.walk(source_dir):
        # Build trees and hidden folders hold no sources of ours.
        subfolders[:] = sorted(
            s
            for s in subfolders
            if not s.startswith(".") and not os.path.exists(os.path.join(folder, s, "CMakeCache.txt"))
        )
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), source_dir)


def violations(source_dir, windows):
    """(file, chain of includes ending in a wx window header) per offending file."""
    found = []
    chains = {}

    def chain_of(relative, seen):
        """The includes from relative to a window header, or None."""
        if relative in chains:
            return chains[relative]
        if relative in seen:
            return None
        seen.add(relative)
        result = None
        for _, name in INCLUDE.findall(read_code(os.path.join(source_dir, relative))):
            if name in windows:
                result = [name]
                break
            # Our own headers are named from the source root or beside the file.
            for candidate in (name, os.path.join(os.path.dirname(relative), name)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(os.path.join(source_dir, candidate)):
                    if (below := chain_of(candidate, seen)) is not None:
                        result = [candidate] + below
                    break
            if result:
                break
        chains[relative] = result
        return result

    for relative in source_files(source_dir):
        if in_gui_folder(relative):
            continue
        if (chain := chain_of(relative, set())) is not None:
            found.append((relative, chain))
    return found


def empty_folders(source_dir):
    """The folders of BELOW_WINDOWS without a source file."""
    sources = list(source_files(source_dir))
    return [f for f in BELOW_WINDOWS if not any(s.startswith(f + "/") for s in sources)]


def main():
    source_dir = sys.argv[1]
    wx_roots = [d for d in sys.argv[2:] if os.path.isfile(os.path.join(d, "wx", "window.h"))]
    if not wx_roots:
        print("no wx include folder with wx/window.h among " + " ".join(sys.argv[2:]))
        return 1
    windows = window_headers(wx_roots[0])
    found = violations(source_dir, windows)
    for relative, chain in found:
        print(f"{relative} includes a wx window header: " + " -> ".join(chain))
    empty = empty_folders(source_dir)
    for folder in empty:
        print(f"{folder} holds no sources: its decisions must stay below the windows")
    if not found:
        print(f"no file outside pc/ includes one of the {len(windows)} wx window headers")
    return 1 if found or empty else 0


if __name__ == "__main__":
    sys.exit(main())
