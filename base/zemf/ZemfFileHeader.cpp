#include "base/zemf/ZemfFileHeader.h"

#include "base/scan/FileExceptions.h"
#include "base/zemf/LoadAt.h"

#include <cstring>

namespace HDF {

namespace {
constexpr std::uint32_t ShortestLengthField = 24;
}

ZemfFileHeader ZemfFileHeader::Read(ZemfInput& input) {
    std::byte bytes[12];
    input.Read(bytes);
    const auto length = LoadAt<std::uint32_t>(bytes, 8);
    if (std::memcmp(bytes, "ZEMF", 4) != 0 || bytes[6] != std::byte{'1'} || bytes[7] != std::byte{'0'} ||
        length <= ShortestLengthField)
        throw InvalidScannerFileException("File is not a ZEMF");
    return {input.Position()};
}

} // namespace HDF
