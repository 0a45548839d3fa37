#pragma once

#include <cstdint>

// The registered tables that name what varies between scan files. Values are
// plain integers held by documents, sweeps and readers; the names are what
// files store. The two version tables share the type name "Version" but are
// separate registries.

namespace HDF {

// Format versions of raw scanner files (.zm); the highest is the latest supported.
enum class ZemfFileVersion : std::int32_t {
    V0_1_0_2 = 1,
    V0_2_0_0 = 2,
    V0_2_0_1 = 3,
    V0_2_0_2 = 4,
    V0_2_0_3 = 5,
};

// Firmware versions of the scanner's FPGA as raw-file metadata names them.
enum class FpgaVersion : std::int32_t {
    V1_2_2 = 1,
    V2_2_0 = 2,
    V3_0_0 = 3,
    V3_1_2 = 4,
    V3_2_0 = 5,
    V3_3_0 = 6,
};

// a.b.c.d as a·2^24 + b·2^16 + c·2^8 + d, so values order as versions do.
constexpr std::int32_t ScanFileVersionValue(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return (a << 24) + (b << 16) + (c << 8) + d;
}

// Format versions of .zscan files; the highest is written into new files.
enum class ScanFileVersion : std::int32_t {
    V1_0_0_0 = ScanFileVersionValue(1, 0, 0, 0),
    V1_0_0_1 = ScanFileVersionValue(1, 0, 0, 1),
    V1_0_1_0 = ScanFileVersionValue(1, 0, 1, 0),
    V1_0_2_0 = ScanFileVersionValue(1, 0, 2, 0),
    V1_0_3_0 = ScanFileVersionValue(1, 0, 3, 0),
    V1_0_3_1 = ScanFileVersionValue(1, 0, 3, 1),
    V1_0_3_2 = ScanFileVersionValue(1, 0, 3, 2),
    V1_0_3_3 = ScanFileVersionValue(1, 0, 3, 3),
    V1_0_3_4 = ScanFileVersionValue(1, 0, 3, 4),
    V1_1_3_0 = ScanFileVersionValue(1, 1, 3, 0),
    V2_0_0_0 = ScanFileVersionValue(2, 0, 0, 0),
    V2_0_1_0 = ScanFileVersionValue(2, 0, 1, 0),
    V2_1_0_0 = ScanFileVersionValue(2, 1, 0, 0),
};

// The state of the data of one sweep, stored by name as "HDF::DataState" in
// the sweep's metadata entry.
enum class DataState : std::int32_t {
    unknown = 0,
    empty = 1,            // no A-scan taken; also a new sweep
    sample_overrun = 2,   // more than 60000 A-scans
    sequence_overrun = 3, // the record indices broke off
    ok = 4,
};

// Each registers its table once per process; later calls do nothing.
void RegisterZemfVersions();
void RegisterFpgaVersions();
void RegisterScanFileVersions();
void RegisterDataStates();

// Every table scan files need, the log levels and the label visibilities
// included; once per process, from whichever caller comes first.
void RegisterEnums();

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::FpgaVersion;
using HDF::ScanFileVersion;
using HDF::ScanFileVersionValue;
using HDF::ZemfFileVersion;
