#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace H5 {
class DataSet;
}

namespace HDF {

class StoredDataBatch;

// One A-scan: the samples of one radar shot, earliest first. Contiguous so that
// the volume builder copies it in one block.
using AScan = std::vector<std::int16_t>;

// The A-scans of one channel of one sweep, in the order of measurement. A
// double-ended sequence, so that zero A-scans can be added at either end
// without moving the measured ones.
class BScan {
public:
    static constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

    std::deque<AScan> aScans;
    // Number of zero A-scans put in front by PadFront: the index of the first
    // measured A-scan.
    std::int32_t firstValidAScan = 0;
    // Number of A-scans that carry measured data.
    std::int32_t validAScanCount = 0;

    // Appends sampleCount zero samples; counted A-scans raise validAScanCount.
    AScan& AddAScan(std::size_t sampleCount, bool counted);
    // Both pads take the A-scan length from the first A-scan and do nothing on
    // an empty B-scan. Only PadFront moves the measured range.
    void PadFront(std::size_t count);
    void PadBack(std::size_t count);
    // Leaves the counters as they are, so validAScanCount may then exceed the
    // number of A-scans.
    void RemoveBack(std::size_t count);

    std::size_t GetAScanCount() const { return aScans.size(); }
    std::size_t GetSampleCount() const;
    // Throws InconsistentDataException when the A-scans differ in length.
    void CheckConsistency() const;

    // Fills the B-scan from a scan-file dataset of (samples, A-scans), keeping
    // at most maxCount A-scans, when the batch decodes. A dataset that is not
    // two-dimensional is not read. HDF5 errors propagate; a shape beyond the
    // scan-file limits throws InvalidHdfFileException before anything is
    // allocated.
    void ReadDataset(const H5::DataSet& dataset, std::size_t maxCount, StoredDataBatch& batch);
    // The samples ReadDataset would hold (0 for another rank), with the same
    // checks, without reading any.
    static std::uint64_t DatasetSamples(const H5::DataSet& dataset, std::size_t maxCount);
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::AScan;
using HDF::BScan;
