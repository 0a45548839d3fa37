#pragma once

#include "common/MemberList.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <vector>

namespace HDF {

// One run of consecutive A-scan records of a raw-file sweep.
struct AScanSequence {
    std::uint32_t fileOffset = 0; // byte position of the run's first record
    std::uint32_t aScanCount = 0;
    bool indicesOK = false; // the record indices follow the sweep's direction

    static constexpr auto Members() {
        return MemberList(MemberDescriptor("fileOffset", &AScanSequence::fileOffset),
                          MemberDescriptor("aScanCount", &AScanSequence::aScanCount),
                          MemberDescriptor("indicesOK", &AScanSequence::indicesOK));
    }
    bool operator==(const AScanSequence&) const = default;
};

// How one sweep was read from a raw scanner file. Diagnostic only: it travels
// in the scan's metadata into converted scan files and back, and nothing
// interprets it.
struct DiagnInfo {
    std::uint32_t aScanSegmentCount = 0; // channel runs per record, radar and control
    std::uint32_t aScanStructSize = 0;   // bytes per record
    std::uint32_t aScanSampleCount = 0;
    std::uint32_t expectedAScanCount = 0;
    std::uint32_t postConvEMSampleCount = 0;
    std::map<std::uint32_t, std::uint32_t> postConvRadarSampleCounts; // channel key -> A-scans
    std::vector<AScanSequence> aScanSequences;

    static constexpr auto Members() {
        return MemberList(
            MemberDescriptor("aScanSegmentCount", &DiagnInfo::aScanSegmentCount),
            MemberDescriptor("aScanStructSize", &DiagnInfo::aScanStructSize),
            MemberDescriptor("aScanSampleCount", &DiagnInfo::aScanSampleCount),
            MemberDescriptor("expectedAScanCount", &DiagnInfo::expectedAScanCount),
            MemberDescriptor("postConvEMSampleCount", &DiagnInfo::postConvEMSampleCount),
            MemberDescriptor("postConvRadarSampleCounts", &DiagnInfo::postConvRadarSampleCounts),
            MemberDescriptor("aScanSequences", &DiagnInfo::aScanSequences));
    }
    bool operator==(const DiagnInfo&) const = default;
};

// Writes into `target` (null or an object); sequences append after elements
// the member held already.
void WriteDiagnInfoJson(Json::Value& target, const DiagnInfo& diagnostics);
Json::Value DiagnInfoToJson(const DiagnInfo& diagnostics);
// Only a missing "aScanSegmentCount" fails, and only when `required`.
void ReadDiagnInfoJson(const Json::Value& value, DiagnInfo& diagnostics, bool required);

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::AScanSequence;
using HDF::DiagnInfo;
using HDF::DiagnInfoToJson;
using HDF::ReadDiagnInfoJson;
using HDF::WriteDiagnInfoJson;
