/*
 * Supplies what the Lua tests share: wxWidgets set up once around the whole test program,
 * temporary folders, file writing and shell commands. The environment registers itself during
 * static initialisation, so a test program gets it by linking this code. Paths go through Quoted
 * before they become part of a command.
 */
#include "LuaTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {
// wx's modules (the local file-system handler among them) and the archive
// handler that the program registers at start.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        initializer_ = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer_->IsOk());
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    }
    void TearDown() override { initializer_.reset(); }

private:
    std::unique_ptr<wxInitializer> initializer_;
};
// Google Test takes ownership and deletes the environment.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
} // namespace

std::string RecordingConnector::Text() const {
    std::string text;
    for (const std::string& piece : printed)
        text += piece;
    return text;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kd-lua-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string CommandOutput(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
