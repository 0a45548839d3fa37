"""The link check's rule for the reusable controls: pc/wx may reach common/ and
pc/shell, wx and VTK, but a domain library anywhere in its closure fails."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_link_graph  # noqa: E402

FOLDERS = {
    "kd_common": "common",
    "kd_pc_shell": "pc/shell",
    "kd_pc_wx": "pc/wx",
    "kd_model": "base/model",
    "kd_zscan": "base/zscan",
    "kd_pc_workspace": "pc/workspace",
}

# Each case: the controls' own links besides kd_pc_shell (which links
# kd_common), and the domain targets the check must name.
CASES = [
    ("wx, VTK and the shell only", ["VTK::RenderingCore", "wx_gtk3u_gl-3.2"], []),
    ("a domain library linked directly", ["kd_model"], ["kd_model", "kd_zscan"]),
    ("a domain library reached through a panel", ["kd_pc_workspace"], ["kd_model", "kd_pc_workspace", "kd_zscan"]),
]


def write_graph(path, links):
    names = sorted({name for edge in links for name in edge})
    node = {name: f"node{i}" for i, name in enumerate(names)}
    with open(path, "w") as graph:
        graph.write('digraph "KD" {\n')
        for name in names:
            graph.write(f'    "{node[name]}" [ label = "{name}", shape = egg ];\n')
        for user, used in links:
            graph.write(f'    "{node[user]}" -> "{node[used]}" // {user} -> {used}\n')
        graph.write("}\n")


class ControlsCheckTest(unittest.TestCase):
    def test_domain_libraries_in_the_controls_closure_fail(self):
        for name, own_links, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                links = [("kd_pc_wx", "kd_pc_shell"), ("kd_pc_shell", "kd_common"), ("kd_model", "kd_zscan")]
                links += [("kd_pc_workspace", "kd_model"), ("kd_zscan", "kd_common")]
                links += [("kd_pc_wx", used) for used in own_links]
                graph = os.path.join(folder, "targets.dot")
                targets = os.path.join(folder, "kd_targets.txt")
                write_graph(graph, links)
                with open(targets, "w") as out:
                    out.writelines(f"{target}\t{where}\n" for target, where in FOLDERS.items())
                sys.argv = ["check_link_graph.py", "controls", graph, targets]
                printed = io.StringIO()
                with contextlib.redirect_stdout(printed):
                    status = check_link_graph.main()
                named = sorted(line.split(" links ")[1].split(" ")[0] for line in printed.getvalue().splitlines()
                               if " links " in line)
                self.assertEqual(named, expected)
                self.assertEqual(status, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
