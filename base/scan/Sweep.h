#pragma once

#include "base/scan/BScan.h"
#include "base/scan/DiagnInfo.h"
#include "base/scan/RecordLayout.h"
#include "base/scan/ScanVersions.h"
#include "base/scan/SensorRecords.h"

#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <vector>

namespace HDF {

// One straight pass of the radar over the surface: the B-scan of every radar
// channel, the control channel and one sensor record per A-scan. A value type;
// copies are deep.
class Sweep {
public:
    enum Axis { X = 0, Y = 1 };

    std::map<int, BScan> channels; // by channel key, see HDF::ChannelName
    BScan control;                 // dataset "CTRL"
    std::vector<SensorTemp> temperatures;
    // Mean of the Temp_Delay values; NaN while the sweep has no usable temperatures.
    double meanDelayTemperature = std::numeric_limits<double>::quiet_NaN();
    std::vector<SensorEM> emRecords;
    bool reversed = false; // ran Right-Left
    HDF::DataState dataState = HDF::DataState::empty;
    DiagnInfo diagnostics;

    // The B-scan of the key, created empty when the sweep does not hold it yet.
    BScan& GetBScan(int key);
    // Appends one raw A-scan record: sampleCount little-endian int16 samples of
    // each channel of the layout and of the control channel, each counted as
    // measured. A record too short for the layout throws
    // InvalidScannerFileException and leaves the sweep unchanged.
    void AppendRecord(RecordLayout layout, std::size_t sampleCount, std::span<const std::byte> record);

    // Both count the channel B-scans only, not the control channel.
    std::size_t GetAScanCount() const;
    std::size_t GetSampleCount() const;
    // Throws InconsistentDataException when the channels hold different numbers
    // of A-scans or a channel's A-scans differ in length.
    void CheckConsistency() const;

    // Brings every channel B-scan to at least / at most n A-scans at its end.
    void PadAScans(std::size_t n);
    void TruncateAScans(std::size_t n);
    // Zero A-scans at the front (at-end clear) or end of the channel, when the
    // sweep holds it.
    void PadChannel(int key, std::size_t count, bool atEnd);
    // Shifts the channels against each other along the sweep direction so that
    // their A-scans line up with the antenna positions; every aligned channel
    // grows by AlignmentGrowth A-scans. Running it twice shifts twice.
    void AlignChannels();
    static constexpr std::size_t AlignmentGrowth = 14;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::Sweep;
