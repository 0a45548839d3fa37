#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <string>

namespace HDF {

// Bounded reading of a raw scanner file. Every read is checked against the
// file's size before it happens, so a size or offset taken from the file can
// never make the reader allocate or wait for bytes the file does not have. A
// read past the end is a damaged raw file: InvalidScannerFileException saying
// what ran past the end and where.
class ZemfInput {
public:
    // The stream must have its exceptions on failbit and badbit; size is the
    // number of bytes it holds.
    ZemfInput(std::istream& stream, std::uint64_t size);

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }
    // Moving is not reading: any position may be set, a read there fails.
    void Seek(std::uint64_t position);

    // Throws unless length bytes from offset lie within the file.
    void RequireRange(std::uint64_t offset, std::uint64_t length, const char* what) const;

    void Read(std::span<std::byte> bytes);
    std::uint32_t ReadUInt32();
    // The bytes up to the next NUL, which is consumed.
    std::string ReadText();
    // Fills chunks of the buffer's size from the current position and hands
    // each to sink; the last one may be shorter.
    template <typename Sink> void ReadBlocks(std::uint64_t length, std::span<std::byte> buffer, Sink&& sink) {
        RequireRange(position_, length, "block");
        while (length > 0) {
            const std::size_t n = length < buffer.size() ? static_cast<std::size_t>(length) : buffer.size();
            Read(buffer.first(n));
            sink(std::span<const std::byte>(buffer.first(n)));
            length -= n;
        }
    }

private:
    std::istream& stream_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfInput;
