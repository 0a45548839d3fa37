"""kd-tool glinfo: the empty report without an X display; with one, the
driver that VTK's Python module finds in the same server."""

import os
import re
import subprocess
import sys

EMPTY = ("##### OpenGL info #####\n"
         "Version \t\t: 0.0\n"
         "Vendor\t\t: \n"
         "Renderer\t\t: \n"
         "Version-Str\t: \n"
         "Extensions\t: \n"
         "#######################\n")


def run(kd_tool, env):
    result = subprocess.run([kd_tool, "glinfo"], env=env, capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr
    return result.stdout


def vtk_driver():
    import vtk
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.Render()
    report = window.ReportCapabilities()
    return {name: re.search(f"OpenGL {name} string: +([^\n]*)", report).group(1)
            for name in ("vendor", "renderer", "version")}


def main(kd_tool, mode):
    if mode == "headless":
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        text = run(kd_tool, env)
        assert text == EMPTY, repr(text)
        return
    lines = run(kd_tool, dict(os.environ)).split("\n")
    driver = vtk_driver()
    assert lines[0] == "##### OpenGL info #####"
    assert lines[2] == "Vendor\t\t: " + driver["vendor"], lines[2]
    assert lines[3] == "Renderer\t\t: " + driver["renderer"], lines[3]
    major_minor = re.match(r"(\d+)\.(\d+)", driver["version"]).group(0)
    assert lines[1] == "Version \t\t: " + major_minor, lines[1]
    assert lines[5] == "Extensions\t: "
    names = lines[6:lines.index("#######################")]
    assert "GL_ARB_framebuffer_object" in names
    assert names == sorted(set(names), key=lambda n: n.encode()), "extensions not unique and in byte order"


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
