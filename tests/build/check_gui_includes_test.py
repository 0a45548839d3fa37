"""The source check finds a wx window header outside pc/, directly or through
one of our headers, and lets pass value-type headers and everything in pc/."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_gui_includes  # noqa: E402

WX_HEADERS = {
    "wx/window.h": "class WXDLLIMPEXP_CORE wxWindowBase : public wxEvtHandler\n{\n};\n",
    "wx/control.h": '#include "wx/window.h"\nclass WXDLLIMPEXP_CORE wxControlBase : public wxWindow\n{\n};\n'
    "class WXDLLIMPEXP_CORE wxControl : public wxControlBase\n{\n};\n",
    "wx/gtk/button.h": "class WXDLLIMPEXP_CORE wxButton : public wxButtonBase\n{\n};\n",
    "wx/button.h": "class WXDLLIMPEXP_CORE wxButtonBase : public wxControl\n{\n};\n"
    '#include "wx/gtk/button.h"\n',
    # Includes a window header without declaring a window itself.
    "wx/wx.h": '#include "wx/string.h"\n#include "wx/button.h"\n',
    "wx/string.h": "class WXDLLIMPEXP_BASE wxString\n{\n};\n",
    # A window class named only in a comment is no window.
    "wx/image.h": "// class wxImageWindow : public wxWindow {\nclass WXDLLIMPEXP_CORE wxImage : public wxObject\n{\n};\n",
}

SOURCES = {
    "base/good/Value.cpp": "#include <wx/string.h>\n#include <wx/image.h>\n#include <vector>\n",
    "base/bad/Direct.cpp": "#include <wx/button.h>\n",
    "base/session/Session.cpp": '#include "base/session/Questions.h"\n',
    "base/session/Questions.h": "#pragma once\n#include <wx/button.h>\n",
    "base/bad/All.cpp": '#include "wx/wx.h"\n',
    "base/bad/Helper.h": "#pragma once\n#include <wx/control.h>\n",
    "base/bad/Through.cpp": '#include "base/bad/Helper.h"\n',
    "base/bad/Beside.cpp": '#include "Helper.h"\n',
    "tests/base/bad/Test.cpp": "#include <wx/button.h>\n",
    "base/good/Commented.cpp": "// #include <wx/button.h>\n",
    "pc/wx/Panel.cpp": "#include <wx/button.h>\n",
    "tests/pc/PanelTest.cpp": '#include "base/bad/Helper.h"\n',
    "bench/pc/PanelBench.cpp": "#include <wx/wx.h>\n",
    "build/CMakeCache.txt": "",
    "build/generated/Gen.cpp": "#include <wx/button.h>\n",
}


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(text)


class CheckGuiIncludesTest(unittest.TestCase):
    def test_window_headers_outside_pc_are_found_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as wx_root, tempfile.TemporaryDirectory() as source:
            write_tree(wx_root, WX_HEADERS)
            write_tree(source, SOURCES)
            windows = check_gui_includes.window_headers(wx_root)
            self.assertEqual(windows, {"wx/window.h", "wx/control.h", "wx/button.h", "wx/gtk/button.h", "wx/wx.h"})
            found = dict(check_gui_includes.violations(source, windows))
            self.assertEqual(
                found,
                {
                    "base/bad/All.cpp": ["wx/wx.h"],
                    "base/bad/Beside.cpp": ["base/bad/Helper.h", "wx/control.h"],
                    "base/bad/Direct.cpp": ["wx/button.h"],
                    "base/bad/Helper.h": ["wx/control.h"],
                    "base/bad/Through.cpp": ["base/bad/Helper.h", "wx/control.h"],
                    "base/session/Questions.h": ["wx/button.h"],
                    "base/session/Session.cpp": ["base/session/Questions.h", "wx/button.h"],
                    "tests/base/bad/Test.cpp": ["wx/button.h"],
                },
            )

            self.assertEqual(check_gui_includes.empty_folders(source), [])

    def test_a_session_folder_without_sources_is_reported(self):
        with tempfile.TemporaryDirectory() as source:
            write_tree(source, {"base/good/Value.cpp": "", "pc/session/Session.cpp": ""})
            self.assertEqual(check_gui_includes.empty_folders(source), ["base/session"])


if __name__ == "__main__":
    unittest.main()
