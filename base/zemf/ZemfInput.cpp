#include "base/zemf/ZemfInput.h"

#include "base/scan/FileExceptions.h"
#include "base/zemf/LoadAt.h"

#include <bit>

namespace HDF {

static_assert(std::endian::native == std::endian::little, "raw files hold little-endian numbers");

ZemfInput::ZemfInput(std::istream& stream, std::uint64_t size) : stream_(stream), size_(size) {
    stream_.seekg(0);
}

void ZemfInput::Seek(std::uint64_t position) {
    // Past the end the stream is left where it is: no read can happen there.
    if (position <= size_)
        stream_.seekg(static_cast<std::streamoff>(position));
    position_ = position;
}

void ZemfInput::RequireRange(std::uint64_t offset, std::uint64_t length, const char* what) const {
    if (offset > size_ || length > size_ - offset)
        throw InvalidScannerFileException("Scanner file is cut short: " + std::string(what) + " of " +
                                          std::to_string(length) + " bytes at offset " +
                                          std::to_string(offset) + " runs past the end of the file (" +
                                          std::to_string(size_) + " bytes)");
}

void ZemfInput::Read(std::span<std::byte> bytes) {
    RequireRange(position_, bytes.size(), "read");
    stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    position_ += bytes.size();
}

std::uint32_t ZemfInput::ReadUInt32() {
    std::byte bytes[4];
    Read(bytes);
    return LoadAt<std::uint32_t>(bytes, 0);
}

std::string ZemfInput::ReadText() {
    RequireRange(position_, 1, "text");
    // A text without its NUL runs into the end of the file, where the stream
    // fails; it can never grow beyond what the file holds.
    std::string text;
    std::getline(stream_, text, '\0');
    if (stream_.eof())
        throw InvalidScannerFileException("Scanner file is cut short: text at offset " +
                                          std::to_string(position_) +
                                          " has no end before the end of the file");
    position_ += text.size() + 1;
    return text;
}

} // namespace HDF
