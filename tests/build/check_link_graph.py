"""Checks the build's target graph as written by `cmake --graphviz`.

cycles:   no cycle between the project's own targets: every library stays
          below the ones that use it.
gui:      only pc/ (and its tests and benchmarks) may reach GUI code. A target anywhere else
          may hold wx's non-window libraries, base (wx_baseu*) and core
          (wx_gtk3u_core, for value types such as wxImage and wxColour), but its
          link closure may hold no target of pc/ and no other wx library (gl,
          aui, html, adv, media, propgrid and the like, which are window code).
controls: the reusable controls of pc/wx know no scan, project or model: of
          the project's own targets their link closure holds only those of
          common/ and the display-free shell services of pc/shell.

Usage: check_link_graph.py cycles|gui|controls GRAPH.dot TARGETS.txt
TARGETS.txt lists each project target with its folder, tab-separated.
"""

import re
import sys

NODE = re.compile(r'^\s*"(\w+)" \[ label = "([^"]*)"')
EDGE = re.compile(r'^\s*"(\w+)" -> "(\w+)"')
WX_LIBRARY = re.compile(r"wx_(\w+?)-\d")
WX_VALUE_TYPES = re.compile(r"^(baseu(_\w+)?|gtk3u_core)$")
GUI_FOLDERS = ("pc", "tests/pc", "bench/pc")
CONTROL_FOLDERS = ("pc/wx",)
CONTROL_MAY_HOLD = ("common", "pc/shell")


def read_graph(path):
    labels, edges = {}, {}
    with open(path) as graph:
        for line in graph:
            if node := NODE.match(line):
                labels[node.group(1)] = node.group(2)
            elif edge := EDGE.match(line):
                edges.setdefault(edge.group(1), set()).add(edge.group(2))
    return {labels[a]: {labels[b] for b in bs} for a, bs in edges.items()}, set(labels.values())


def read_folders(path):
    with open(path) as targets:
        return dict(line.rstrip("\n").split("\t") for line in targets if line.strip())


def in_folders(folder, roots):
    return any(folder == root or folder.startswith(root + "/") for root in roots)


def in_gui_folder(folder):
    return in_folders(folder, GUI_FOLDERS)


def find_cycle(links, own):
    """A cycle among own targets as a list of names, or None."""
    state = {}

    def visit(target, path):
        state[target] = "open"
        path.append(target)
        for used in sorted(links.get(target, ())):
            # CMake ignores a target named among its own dependencies.
            if used not in own or used == target:
                continue
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                if cycle := visit(used, path):
                    return cycle
        path.pop()
        state[target] = "done"
        return None

    for target in sorted(own):
        if target not in state:
            if cycle := visit(target, []):
                return cycle
    return None


def closure(links, start):
    seen, todo = set(), [start]
    while todo:
        for used in links.get(todo.pop(), ()):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def gui_holdings(name, links, folders):
    held = []
    for used in sorted(closure(links, name)):
        if used in folders and in_gui_folder(folders[used]):
            held.append(f"{used} (a target of {folders[used]})")
        elif (wx := WX_LIBRARY.search(used)) and not WX_VALUE_TYPES.match(wx.group(1)):
            held.append(f"{used} (wx window code)")
    return held


def domain_holdings(name, links, folders):
    return [
        f"{used} (a target of {folders[used]})"
        for used in sorted(closure(links, name))
        if used in folders and not in_folders(folders[used], CONTROL_FOLDERS + CONTROL_MAY_HOLD)
    ]


def check_controls(links, folders):
    failed = False
    for name in sorted(folders):
        if not in_folders(folders[name], CONTROL_FOLDERS):
            continue
        for held in domain_holdings(name, links, folders):
            print(f"{name} ({folders[name]}) links {held}")
            failed = True
    if not failed:
        print("the controls of " + ", ".join(CONTROL_FOLDERS) + " link no domain library")
    return 1 if failed else 0


def main():
    check, graph_path, targets_path = sys.argv[1:4]
    links, _ = read_graph(graph_path)
    folders = read_folders(targets_path)
    own = set(folders)

    if check == "cycles":
        if cycle := find_cycle(links, own):
            print("cycle: " + " -> ".join(cycle))
            return 1
        print(f"no cycle among {len(own)} targets")
        return 0
    if check == "controls":
        return check_controls(links, folders)

    failed = False
    for name in sorted(own):
        if in_gui_folder(folders[name]):
            continue
        for held in gui_holdings(name, links, folders):
            print(f"{name} ({folders[name]}) links {held}")
            failed = True
    if not failed:
        print("no target outside pc/ reaches GUI code")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
