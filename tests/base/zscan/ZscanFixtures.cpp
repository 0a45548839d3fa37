#include "ZscanFixtures.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace ZscanFixtures {

std::filesystem::path Path(const std::string& file) {
    return std::filesystem::path(KdTest::BuildPath(ZSCAN_FIXTURES)) / file;
}

const FixtureManifest& Manifest() {
    static const FixtureManifest manifest(KdTest::BuildPath(ZSCAN_FIXTURES));
    return manifest;
}

std::int16_t SampleValue(int axis, int sweep, int channel, std::size_t sample, std::size_t aScan) {
    const std::int64_t value = ((axis * 8 + sweep - 1) * 10 + channel) * 331 +
                               static_cast<std::int64_t>(sample) * 17 + static_cast<std::int64_t>(aScan) * 3;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value % 65536));
}

std::filesystem::path TempFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "zscan" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Check(const std::filesystem::path& file, const std::string& secondText) {
    using KdTest::ShellQuoted;
    const std::string command = ShellQuoted(KD_PYTHON) + " " +
                                ShellQuoted(KdTest::SourcePath("tools/check_zscan.py")) + " --second-text " +
                                ShellQuoted(secondText) + " " + ShellQuoted(file.string()) + " 2>&1";
    int status = -1;
    std::string output = KdTest::CommandOutput(command, &status);
    if (status != 0 && output.empty())
        output = "checker exit status " + std::to_string(status);
    return output;
}

} // namespace ZscanFixtures
