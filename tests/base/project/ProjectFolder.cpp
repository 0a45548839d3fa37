/*
 * Gives tests a unique temporary folder with copies of generated fixtures, reads and writes files
 * byte for byte, and runs a Python script over a file for a second opinion on its content.
 */
#include "tests/base/project/ProjectFolder.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

ProjectFolder::ProjectFolder() {
    // mkdtemp replaces the X characters in this very string, so pattern holds the real path
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "kd_project_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a test folder");
    path_ = pattern;
}

ProjectFolder::~ProjectFolder() {
    // The overload with an error code does not throw on a failed removal, as a destructor must
    // not.
    std::error_code error;
    fs::remove_all(path_, error);
}

fs::path ProjectFolder::Add(const std::string& fixture) const {
    // Only the file name is kept, so fixtures of the same name from different subfolders overwrite
    // each other.
    const fs::path source = fs::path(KdTest::BuildPath(PROJECT_FIXTURES)) / fixture;
    const fs::path target = path_ / source.filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Check(const std::string& command, const fs::path& file, const std::string& extra) {
    // The single quotes keep blanks in paths together, so neither argument may contain one.
    const std::string line = std::string(KD_PYTHON) + " " +
                             KdTest::SourcePath("tests/base/project/check_project.py") + " " + command +
                             " '" + file.string() + "'" + (extra.empty() ? "" : " '" + extra + "'");
    std::string out = KdTest::CommandOutput(line);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
