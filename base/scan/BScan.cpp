#include "base/scan/BScan.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/ScanFileLimits.h"
#include "base/scan/StoredData.h"

#include <H5Cpp.h>

#include <algorithm>

namespace HDF {

AScan& BScan::AddAScan(std::size_t sampleCount, bool counted) {
    aScans.emplace_back(sampleCount, std::int16_t{0});
    if (counted)
        ++validAScanCount;
    return aScans.back();
}

void BScan::PadFront(std::size_t count) {
    if (aScans.empty())
        return;
    const std::size_t length = aScans.front().size();
    aScans.insert(aScans.begin(), count, AScan(length, 0));
    firstValidAScan += static_cast<std::int32_t>(count);
}

void BScan::PadBack(std::size_t count) {
    if (aScans.empty())
        return;
    const std::size_t length = aScans.front().size();
    aScans.insert(aScans.end(), count, AScan(length, 0));
}

void BScan::RemoveBack(std::size_t count) { aScans.resize(aScans.size() - std::min(count, aScans.size())); }

std::size_t BScan::GetSampleCount() const {
    std::size_t total = 0;
    for (const auto& aScan : aScans)
        total += aScan.size();
    return total;
}

void BScan::CheckConsistency() const {
    if (aScans.empty())
        return;
    const std::size_t length = aScans.front().size();
    for (const auto& aScan : aScans)
        if (aScan.size() != length)
            throw InconsistentDataException("Number of values per A-scan within a B-scan is not consistent");
}

std::uint64_t BScan::DatasetSamples(const H5::DataSet& dataset, std::size_t maxCount) {
    const H5::DataSpace fileSpace = dataset.getSpace();
    if (fileSpace.getSimpleExtentNdims() != 2)
        return 0;
    hsize_t dims[2] = {0, 0};
    fileSpace.getSimpleExtentDims(dims);
    const std::string name = dataset.getObjName();
    HDF::Limits::Check(name, "samples per A-scan", dims[0], HDF::Limits::SamplesPerAScan);
    HDF::Limits::Check(name, "A-scans", dims[1], HDF::Limits::AScansPerSweep);
    const std::uint64_t samples = dims[0] * std::min<std::uint64_t>(dims[1], maxCount);
    HDF::Limits::Check(name, "samples", samples, HDF::Limits::SamplesPerBScan);
    HDF::Limits::CheckStorage(dataset);
    HDF::Limits::CheckIntegerType(dataset);
    return samples;
}

void BScan::ReadDataset(const H5::DataSet& dataset, std::size_t maxCount, StoredDataBatch& batch) {
    const H5::DataSpace fileSpace = dataset.getSpace();
    if (fileSpace.getSimpleExtentNdims() != 2)
        return;
    DatasetSamples(dataset, maxCount);
    hsize_t dims[2] = {0, 0};
    fileSpace.getSimpleExtentDims(dims);
    const std::uint64_t samples = dims[0];
    const std::uint64_t stored = dims[1];
    const std::uint64_t count = std::min<std::uint64_t>(stored, maxCount);
    const auto fill = [this, samples, stored, count](const std::int16_t* block) {
        aScans.resize(count);
        for (std::size_t a = 0; a < count; ++a) {
            AScan& aScan = aScans[a];
            aScan.resize(samples);
            for (std::size_t s = 0; s < samples; ++s)
                aScan[s] = block[s * stored + a];
        }
        validAScanCount = static_cast<std::int32_t>(aScans.size());
    };
    if (samples * count == 0) {
        fill(nullptr);
        return;
    }
    // The dataset is stored as one compressed chunk: reading it column by
    // column would inflate that chunk once per A-scan, so it is read whole
    // and its wanted columns transposed here.
    batch.Add(dataset, H5::PredType::NATIVE_INT16,
              [fill](const void* values) { fill(static_cast<const std::int16_t*>(values)); });
}

} // namespace HDF
