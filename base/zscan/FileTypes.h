#pragma once

#include <cstddef>
#include <string>

namespace H5 {
class CompType;
class DataSet;
} // namespace H5

// Types and names of the scan-file layout that the reader and the writer share.
namespace HDF {

// The decimal text of index + 1: sweep groups are numbered from 1.
std::string SweepGroupName(std::size_t index);

// Memory and file layout of the per-A-scan records (12 and 84 bytes).
H5::CompType CreateSensorTempType();
H5::CompType CreateSensorEMType();
// The single records "Properties" of the oldest format (version 1.0.0.0): of
// the scan (44 bytes) and of each sweep (36 bytes).
H5::CompType CreateScanPropertiesType();
H5::CompType CreateSweepPropertiesType();
// Byte offsets of the fields that the reader takes from those records.
constexpr std::size_t ScanPermittivityOffset = 40;
constexpr std::size_t SweepDirectionBytes = 16; // "ScanDirection" at offset 0

// Throws InvalidHdfFileException unless the dataset stores compound records of
// recordSize bytes whose members all lie inside the record. HDF5 would convert
// a damaged member offset without checking it.
void CheckRecordType(const H5::DataSet& dataset, std::size_t recordSize);

// Reads the first record of a one-dimensional dataset of records of type into
// record, which must hold type's size. A dataset without records raises an
// H5::Exception, one of another record type InvalidHdfFileException.
void ReadFirstRecord(const H5::DataSet& dataset, const H5::CompType& type, void* record);

} // namespace HDF
