/*
 * File, process and byte-building helpers for the VKF tests. Documents go through the real writer
 * and reader, while ByteBuilder appends raw fields to one growing buffer, so a test can compare or
 * feed bytes that owe nothing to the writer. Its byte order is fixed at construction and applies
 * to U16, U32 and PatchU32, and through them to headers and entries.
 */
#include "VkfTestFiles.h"

#include "VkfTestTags.h"
#include "rebar/vkf/RZReaderVKF.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/support/Paths.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace VkfTest {

Bytes ReadFileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty result, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool WriteDocument(MIREL::RZVKFDataHolder& holder, const std::string& path) {
    MIREL::RZWriterVKF writer(&holder);
    return writer.Write(path);
}

bool ReadDocument(const std::string& path, MIREL::RZVKFDataHolder& holder, bool infoOnly) {
    // Declared before the reader, which holds a pointer to it, so that it is destroyed later.
    TestLibrary library;
    MIREL::RZReaderVKF reader(&holder, nullptr, &library);
    return reader.Load(path, infoOnly);
}

ByteBuilder& ByteBuilder::Text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

ByteBuilder& ByteBuilder::U8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

ByteBuilder& ByteBuilder::U16(std::uint16_t value) {
    // 273 is 0x0111: stored as 11 01 in little-endian order and as 01 11 in big-endian order.
    const std::uint8_t low = value & 0xFF, high = value >> 8;
    bytes_.push_back(bigEndian_ ? high : low);
    bytes_.push_back(bigEndian_ ? low : high);
    return *this;
}

ByteBuilder& ByteBuilder::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
        bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
}

ByteBuilder& ByteBuilder::Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::Header(std::uint32_t firstDirectory, const std::string& order,
                                 const std::string& version) {
    // A given order replaces only the mark; the offset still follows bigEndian_, so the two can be
    // made to disagree.
    Text("TALVORZ5").Text(order.empty() ? (bigEndian_ ? "MM" : "II") : order).Text(version);
    return U32(firstDirectory);
}

ByteBuilder& ByteBuilder::Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                std::uint32_t value) {
    return U16(tag).U16(type).U32(count).U32(value);
}

ByteBuilder& ByteBuilder::InlineEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                      const Bytes& value) {
    Bytes field = value;
    // Shorter values are filled with zeros and longer ones cut to four bytes; no byte order is
    // applied.
    field.resize(4, 0);
    return U16(tag).U16(type).U32(count).Raw(field);
}

void ByteBuilder::PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
        // The four bytes must already have been appended, since at() throws beyond the end.
        bytes_.at(at + i) = static_cast<std::uint8_t>(value >> shift);
    }
}

int RunProgram(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Points into the strings of `arguments`, which outlive the child's start; the list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal has no exit status and also gives -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool MakeBarFiles(const TempFolder& folder) {
    return RunProgram({KD_PYTHON, KdTest::SourcePath("tools/make_bar.py"), folder.Path("")}) == 0;
}

} // namespace VkfTest
