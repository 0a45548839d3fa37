/*
 * Reads and writes the plain bytes in front of the HDF5 data with ordinary file access, without
 * the HDF5 library. The writers change the target in place and test the stream after a flush, so a
 * failed write ends in an Exception.
 */
#include "base/zscan/UserBlock.h"

#include "base/scan/ScanInput.h"
#include "common/Exception.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace HDF {

std::string ReadLeadingText(const std::string& path) { return ReadLeadingText(OpenScanInput(path), path); }

std::string ReadLeadingText(const FileDescriptor& file, const std::string& path) {
    std::array<char, UserBlockSize> block{};
    // A file shorter than the block ends the search at the bytes read; without a NUL all of them
    // are the text.
    const auto end = block.begin() + ReadScanInput(file, path, block.data(), block.size());
    return std::string(block.begin(), std::find(block.begin(), end, '\0'));
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    // For the bytes 61 C3 A9 and maxBytes 2, text[2] is a continuation byte, so cut drops to 1 and
    // only 61 remains.
    std::size_t cut = maxBytes;
    // Continuation bytes are 10xxxxxx: back up to the lead byte of the split character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

void WriteUserBlock(const std::string& path, std::string_view secondText) {
    std::array<char, UserBlockSize> block{};
    std::copy(ScanFileMagic.begin(), ScanFileMagic.end(), block.begin());
    const std::string second = CutUtf8(secondText, SecondTextCapacity);
    std::copy(second.begin(), second.end(), block.begin() + SecondTextOffset);

    // Opening for input and output keeps the existing content, and with it the HDF5 data behind
    // the block.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    if (out)
        out.write(block.data(), block.size());
    if (out)
        out.flush();
    if (!out)
        throw Exception("Cannot write the user block of \"" + path + "\"");
}

void CopyUserBlock(const std::string& from, const std::string& to, std::size_t bytes) {
    std::vector<char> block(bytes);
    std::ifstream in(from, std::ios::binary);
    // A source shorter than bytes fails here, before the target is opened.
    if (!in.read(block.data(), static_cast<std::streamsize>(block.size())))
        throw Exception("Cannot read the user block of \"" + from + "\"");
    std::fstream out(to, std::ios::in | std::ios::out | std::ios::binary);
    if (out)
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (out)
        out.flush();
    if (!out)
        throw Exception("Cannot write the user block of \"" + to + "\"");
}

} // namespace HDF
