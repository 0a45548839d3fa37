/*
 * Writes small file trees for tests, compares two folders with the diff command and produces the
 * text of a project information file by letting ProjectInfo write a real one.
 */
#include "tests/base/project/ProjectTrees.h"

#include "base/project/ProjectInfo.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ProjectTrees {
namespace fs = std::filesystem;

// A relative path ending in a slash makes an empty folder; other paths get their parent folders,
// and an existing file is replaced.
void Write(const fs::path& root, const Tree& tree) {
    for (const auto& [relative, content] : tree) {
        const fs::path path = root / relative;
        if (!relative.empty() && relative.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
}

std::string Diff(const fs::path& actual, const fs::path& expected) {
    const std::string command = "diff -r '" + actual.string() + "' '" + expected.string() + "' 2>&1";
    int status = -1;
    const std::string output = KdTest::CommandOutput(command, &status);
    // Empty text means equal, so a diff that fails without output still has to return some text.
    return status == 0 ? std::string() : (output.empty() ? "diff failed" : output);
}

std::string InfoText(const std::string& projectname) {
    ProjectInfo info;
    info.SetProjectname(wxString::FromUTF8(projectname));
    // A fixed date keeps the text from depending on when the test runs.
    info.SetCreationDate(wxDateTime(3, wxDateTime::May, 2012, 14, 22, 10));
    const KdTest::TempFolder folder("kd-info");
    const fs::path file = folder.Path("ProjectInfo.jpr");
    if (!info.Write(wxString::FromUTF8(file.string())))
        throw std::runtime_error("project information cannot be written");
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

} // namespace ProjectTrees
