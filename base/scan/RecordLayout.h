#pragma once

#include <cstddef>
#include <span>

namespace HDF {

// Where the sample runs of the radar channels and of the control channel lie
// in one raw A-scan record. A layout is named by the record's length at 200
// samples per channel; the raw-file reader picks it from the file version.
enum class RecordLayout { Bytes2464, Bytes2468, Bytes4084, Bytes4088, Bytes4096, Bytes4100 };

struct ChannelOffset {
    int key;
    std::size_t offset; // bytes from the start of the record
};

// The radar channels of the layout in record order, TX1RX1 (key 8) first:
// the five track channels, or all nine.
std::span<const ChannelOffset> GetChannelOffsets(RecordLayout layout);
std::size_t GetControlOffset(RecordLayout layout);

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ChannelOffset;
using HDF::GetChannelOffsets;
using HDF::GetControlOffset;
using HDF::RecordLayout;
