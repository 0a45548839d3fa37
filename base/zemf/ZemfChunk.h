#pragma once

#include "base/zemf/ZemfChecksum.h"
#include "base/zemf/ZemfInput.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace HDF {

struct ZemfSensorInfo {
    std::string source;
    std::string version;
};

struct ZemfJsonForm {
    ZemfChecksums checksums;
    std::string formType;
    std::string textEncoding; // read, not interpreted
    std::string json;
};

struct ZemfDataForm {
    ZemfChecksums checksums;
    std::uint64_t payloadBase = 0; // file offset of the first payload byte
    std::uint64_t payloadLength = 0;
};

// One chunk header: a four-character tag, the size of the data that follows
// and where that data begins. Sizes are only used to move to a chunk's end.
struct ZemfChunk {
    std::string tag;
    std::uint32_t size = 0;
    std::uint64_t dataPosition = 0;

    std::uint64_t End() const { return dataPosition + size; }

    // Reads a chunk header; a different tag throws InvalidScannerFileException
    // naming the expected tag and where it was looked for.
    static ZemfChunk Read(ZemfInput& input, std::string_view expectedTag);

    static ZemfSensorInfo ReadSensorInfo(ZemfInput& input);
    // Both sum what their checksum covers but leave the comparison to the
    // caller, which keeps both values whatever the outcome.
    static ZemfJsonForm ReadJsonForm(std::string_view formType, ZemfInput& input);
    // The payload is summed in blocks, never held whole; headerOnly skips it.
    static ZemfDataForm ReadDataForm(ZemfInput& input, bool headerOnly);
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfChunk;
using HDF::ZemfDataForm;
using HDF::ZemfJsonForm;
using HDF::ZemfSensorInfo;
