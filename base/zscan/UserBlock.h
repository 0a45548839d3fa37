#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class FileDescriptor;

// The 512 bytes in front of the HDF5 superblock of a scan file: the magic text
// at offset 0, a NUL at 15 and an optional second text from offset 16, the
// rest zero.
namespace HDF {

constexpr std::size_t UserBlockSize = 512;
constexpr std::string_view ScanFileMagic = "Talvo Measuring";
constexpr std::size_t SecondTextOffset = 16;
constexpr std::size_t SecondTextCapacity = UserBlockSize - SecondTextOffset;

// The text from offset 0 up to the first NUL, looking no further than the user
// block. Throws Exception when the file cannot be read.
std::string ReadLeadingText(const std::string& path);
// The same from a file opened with OpenScanInput; path names it in messages.
std::string ReadLeadingText(const FileDescriptor& file, const std::string& path);

// The longest prefix of the UTF-8 text that fits into maxBytes without
// splitting a character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// Writes the magic and the second text (cut to fit) into the user block of an
// existing scan file and zeroes the rest of the block. Throws Exception when
// the file cannot be written.
void WriteUserBlock(const std::string& path, std::string_view secondText);

// Copies the first bytes of one file over those of another. Throws Exception
// when either file cannot be read or written.
void CopyUserBlock(const std::string& from, const std::string& to, std::size_t bytes);

} // namespace HDF
