#pragma once

#include "rebar/vkf/RZVKFDataHolder.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace VkfTest {

using Bytes = std::vector<std::uint8_t>;

using KdTest::TempFolder;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// Writes the holder's document with the VKF writer; false when it refused.
bool WriteDocument(MIREL::RZVKFDataHolder& holder, const std::string& path);
// Reads a file with the VKF reader and the test library.
bool ReadDocument(const std::string& path, MIREL::RZVKFDataHolder& holder, bool infoOnly = false);

// Runs a program with an argument vector (no shell); stdout optionally goes
// to a file. Returns the exit status, -1 when it could not run.
int RunProgram(const std::vector<std::string>& arguments, const std::string& stdoutPath = "");

// Writes the bar files of tools/make_bar.py into the folder; false when the
// generator failed.
bool MakeBarFiles(const TempFolder& folder);

// Builds stream bytes by hand in either byte order, for fixtures that our
// writer would never produce.
class ByteBuilder {
public:
    explicit ByteBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}
    ByteBuilder& Text(const std::string& text);
    ByteBuilder& U8(std::uint8_t value);
    ByteBuilder& U16(std::uint16_t value);
    ByteBuilder& U32(std::uint32_t value);
    ByteBuilder& Raw(const Bytes& bytes);
    // A header naming the first directory.
    ByteBuilder& Header(std::uint32_t firstDirectory, const std::string& order = "",
                        const std::string& version = "10");
    ByteBuilder& Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);
    // An entry whose value field holds these bytes as stored.
    ByteBuilder& InlineEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const Bytes& value);
    void PatchU32(std::size_t at, std::uint32_t value);
    std::size_t Size() const { return bytes_.size(); }
    const Bytes& Get() const { return bytes_; }

private:
    bool bigEndian_;
    Bytes bytes_;
};

} // namespace VkfTest
