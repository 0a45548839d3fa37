#pragma once

#include "base/scan/RecordLayout.h"
#include "base/scan/ScanKind.h"
#include "base/scan/ScanVersions.h"

#include <cstddef>
#include <cstdint>

namespace HDF {

// What the raw reader needs of an A-scan record beyond where its channel runs
// lie (RecordLayout): its size, whether its head carries the track, axis,
// direction and orientation bytes, and the diagnostic figures it reports.
struct ZemfRecordFormat {
    RecordLayout layout;
    std::size_t size;
    bool headHasTrack;
    std::uint32_t segmentCount; // radar channels and the control channel
    std::uint32_t diagnosticSampleCount;

    // Quick scans and image scans use different records in every file version.
    static const ZemfRecordFormat& Select(ZemfFileVersion version, HDF::ScanKind kind);
    static const ZemfRecordFormat& Of(RecordLayout layout);
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::ZemfRecordFormat;
