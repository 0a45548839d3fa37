#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace H5 {
class Group;
}
namespace Progress {
class Parts;
}
namespace HDF {
class BScan;
class StoredDataBatch;
class Sweep;
class SweepList;
} // namespace HDF

// The sweeps of a scan file: one group per axis ("X", "Y"), in it one group per
// sweep numbered from 1, in it one B-scan dataset per channel plus the control
// channel and the sensor records. HDF5 failures propagate as H5::Exception.
namespace HDF {

// Sizes the list to count sweeps and fills it from the axis group; entry is the
// axis's MetaData object ("RawData"."X" or "Y"). An axis group without sweep
// groups gives one placeholder sweep; a sweep group whose name is not a number
// from 1 to count is refused. limit caps the A-scans per B-scan. Each B-scan
// read is one of the parts.
void ReadSweepList(const H5::Group& axis, SweepList& list, std::size_t count, std::size_t limit,
                   Json::Value& entry, Progress::Parts& parts);
// The B-scans ReadSweepList reads from the axis group, its parts.
std::size_t SweepListBScans(const H5::Group& axis);
// The bytes that ReadSweepList would hold for the axis group without an A-scan
// limit, every declared size checked against the scan-file limits
// (InvalidHdfFileException) before anything is read. A file is judged by what
// it declares, whatever part of it a reader then takes.
std::uint64_t SweepListBytes(const H5::Group& axis, std::size_t count);
// entry is the sweep's MetaData object; null for files of the oldest format.
// The B-scans are filled when the batch decodes.
void ReadSweep(const H5::Group& group, Sweep& sweep, std::size_t limit, const Json::Value& entry,
               Progress::Parts& parts, StoredDataBatch& batch);

// Writes the list as the group axisName of parent; nothing for an empty list.
// Sweeps without a measured TX1RX1 B-scan are left out, so their numbers do
// not appear.
void WriteSweepList(H5::Group& parent, const std::string& axisName, const SweepList& list);
void WriteSweep(H5::Group& parent, const std::string& name, const Sweep& sweep);
// Dimensions [samples][A-scans], one chunk, deflate level 6. A B-scan without
// A-scans or with A-scans of different lengths cannot be stored and raises an
// H5::Exception.
void WriteBScan(H5::Group& group, const std::string& name, const BScan& bscan);

} // namespace HDF
