#pragma once

#include <cstdint>
#include <string>

namespace H5 {
class DataSet;
}

// What a scan file may declare before anything is allocated for it. A dataset
// can declare any shape and store nothing (HDF5 then reads its fill value), so
// a small damaged file could otherwise ask for gigabytes. Each cap lies far
// above what the device records; a file beyond one is damaged and refused with
// InvalidHdfFileException naming the dataset.
namespace HDF::Limits {

// The device records 200 samples per A-scan.
constexpr std::uint64_t SamplesPerAScan = 4096;
// The device stops a sweep at 60000 A-scans ("sample_overrun" beyond that).
constexpr std::uint64_t AScansPerSweep = 240'000;
// One B-scan: 60000 A-scans of 200 samples are 12 million samples.
constexpr std::uint64_t SamplesPerBScan = std::uint64_t{64} << 20;
// Sensor records of a sweep: one per A-scan the sweep's B-scans declare, with
// this margin for records the device took beyond its last A-scan.
constexpr std::uint64_t ExtraSensorRecords = 1024;
// A JSON document of a scan file (metadata, settings, markers, calibration).
constexpr std::uint64_t TextBytes = std::uint64_t{16} << 20;
// A global heap collection of variable-length texts: HDF5 makes one no larger
// than its largest text needs, at least 4 KiB.
constexpr std::uint64_t HeapCollectionBytes = 2 * TextBytes;
// A blob: the audio comment or an embedded raw scanner file.
constexpr std::uint64_t BlobBytes = std::uint64_t{512} << 20;
// Everything the sweeps of one scan hold in memory: a few times the largest
// scan the device records (one quick scan of 60000 A-scans of 200 samples in
// five tracks, 120 MB, with its sensor records).
constexpr std::uint64_t DocumentBytes = std::uint64_t{512} << 20;
// The chunks of one dataset: the files hold one per dataset.
constexpr std::uint64_t ChunksPerDataset = 1024;

// An encoded preview image of edge x edge pixels: never larger than the
// uncompressed 32-bit bitmap with a generous header.
constexpr std::uint64_t PreviewBytes(std::uint64_t edge) { return 64 * 1024 + edge * edge * 4; }

// Throws InvalidHdfFileException "Dataset "<name>" declares <value> <what>,
// more than <cap>" when value exceeds cap.
void Check(const std::string& name, const char* what, std::uint64_t value, std::uint64_t cap);

// Throws InvalidHdfFileException when the dataset is stored in chunks larger
// than the dataset in any dimension or in more chunks than a scan file holds,
// when its contiguous or compact storage holds fewer bytes than its shape
// needs (HDF5 1.10 reads those by the shape whatever the file stored), or
// when it is stored in another layout (virtual).
// The chunks themselves are checked as ReadStoredData decodes them.
void CheckStorage(const H5::DataSet& dataset);

// Throws InvalidHdfFileException unless the dataset stores integers of at most
// eight bytes. HDF5 1.10 converts from an integer type of any declared size
// and overruns its buffers when a damaged file declares megabyte integers.
void CheckIntegerType(const H5::DataSet& dataset);

} // namespace HDF::Limits
