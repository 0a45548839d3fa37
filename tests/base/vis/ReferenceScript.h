#pragma once

#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// A temporary folder in which a test and a Python reference script exchange
// files; removed with its contents when the test ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kd-vis-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs tests/base/vis/<script> with the folder as its argument; true when it
// exits with 0.
inline bool RunReference(const std::string& script, const std::filesystem::path& folder) {
    const std::string command = std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tests/base/vis/") +
                                script + "' '" + folder.string() + "'";
    return std::system(command.c_str()) == 0;
}

template <typename T> std::vector<T> ReadValues(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<T> values(static_cast<std::size_t>(in ? static_cast<std::streamoff>(in.tellg()) : 0) /
                          sizeof(T));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
    return values;
}

template <typename T>
void WriteValues(const std::filesystem::path& path, const T* values, std::size_t count) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values), static_cast<std::streamsize>(count * sizeof(T)));
}
