#include "base/scan/Scan.h"

#include "base/scan/ApplicationSWVersion.h"
#include "base/scan/FileExceptions.h"
#include "base/scan/ScanInput.h"
#include "base/scan/ScanReaders.h"
#include "base/scan/ScanVersions.h"
#include "base/scan/SweepLabel.h"
#include "base/scan/em/EMScan7Trk.h"
#include "common/JsonText.h"
#include "common/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace HDF {

namespace {
// Both file kinds begin with a NUL-terminated text: the .zscan user block and
// the ZEMF container header. Only its start matters, so no more than this is
// read, however long the file runs without a NUL.
constexpr std::size_t LeadingTextLimit = 512;
// Application software 2.9.10 in the form of ApplicationSWVersionValue: the
// first version whose EM records the overlay can read.
constexpr std::int64_t FirstEMVersion = 0x2090A00;

std::string ReadLeadingText(const std::string& path) {
    const FileDescriptor file = OpenScanInput(path);
    char buffer[LeadingTextLimit];
    const std::size_t length = ReadScanInput(file, path, buffer, sizeof buffer);
    if (length == 0)
        throw Exception("Cannot read \"" + path + "\": the file is empty");
    const std::string_view text(buffer, length);
    return std::string(text.substr(0, text.find('\0')));
}

// Callers tell unreadable files, unsupported versions and bad arguments apart
// by class; every other failure, inconsistent data included, reaches them as a
// plain failure with its message.
[[noreturn]] void RethrowOpenFailure() {
    try {
        throw;
    } catch (const InvalidScannerFileException&) {
        throw;
    } catch (const InvalidHdfFileException&) {
        throw;
    } catch (const InvalidParameterException&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

struct DirectionText {
    const char* text;
    StartPoint point;
};
constexpr DirectionText QuickScanDirections[] = {
    {"Left-Right", LeftRight}, {"Right-Left", RightLeft}, {"Top-Down", TopDown},
    {"Top-Bottom", TopDown},   {"Bottom-Up", BottomUp},   {"Bottom-Top", BottomUp},
};
constexpr DirectionText ImageScanCorners[] = {
    {"Top-Left", TopLeft},       {"TopLeft", TopLeft},          {"Top-Right", TopRight},
    {"TopRight", TopRight},      {"Bottom-Right", BottomRight}, {"BottomRight", BottomRight},
    {"Bottom-Left", BottomLeft}, {"BottomLeft", BottomLeft},
};

template <std::size_t N>
StartPoint LookUpDirection(const Json::Value& text, const DirectionText (&table)[N]) {
    if (!text.isString())
        return StartPointUnset;
    for (const auto& entry : table)
        if (text.asString() == entry.text)
            return entry.point;
    return StartPointUnset;
}

// The default entry of a sweep in MetaData["RawData"].
constexpr const char* SweepMetaDataTemplate = R"({
    "ScanDirection" : "Left-Right",
    "StartTime" : "",
    "Duration" : 0,
    "Attributes" : { "DurationUnit" : "", "TempUnit" : "" }
})";
} // namespace

Scan::Scan() {
    RegisterEnums();
    Registry().insert(this);
}

Scan::~Scan() { Registry().erase(this); }

std::set<Scan*>& Scan::Registry() {
    static std::set<Scan*> scans;
    return scans;
}

const std::set<Scan*>& Scan::Instances() { return Registry(); }

void Scan::TakeOwnChange(const FileChange& change) {
    if (change.replaced == FileStamp())
        return;
    for (Scan* scan : Registry())
        if (scan->fileStamp_ == change.replaced) {
            scan->fileStamp_ = change.written;
            scan->KeepRecordedFile(change.written);
        }
}

void Scan::KeepRecordedFile(const FileStamp& written) {
    if (!recorded_.IsHeld())
        return;
    // A failed read keeps the bytes before: their sweeps are the same, as a
    // rewrite copies the recording as stored.
    RecordedFile now = RecordedFile::Read(filePath, written);
    if (now.IsHeld())
        recorded_ = std::move(now);
}

void Scan::Open(const std::string& path, bool limitAScans, bool headerOnly) {
    RegisterEnums();
    productionData.clear();
    filePath = path;
    emScan.reset();
    settingsWritable = false;
    recorded_ = RecordedFile();

    try {
        // Stamped before the read: the bytes held must be the version read.
        const FileStamp read = FileStamp::Of(path);
        const std::string text = ReadLeadingText(path);
        const ScanReader reader = FindScanReader(text);
        if (reader == nullptr)
            throw Exception("Unknown file type");
        reader(*this, limitAScans, headerOnly);
        if (!headerOnly) {
            emScan = BuildEMScan();
            recorded_ = RecordedFile::Read(path, read);
        }
    } catch (const std::exception& e) {
        Log::LogException(e);
        RethrowOpenFailure();
    }
}

SweepList& Scan::GetSweeps(int axis) {
    return const_cast<SweepList&>(static_cast<const Scan&>(*this).GetSweeps(axis));
}

const SweepList& Scan::GetSweeps(int axis) const {
    if (axis == Sweep::X)
        return xSweeps;
    if (axis == Sweep::Y)
        return ySweeps;
    throw InvalidParameterException("Invalid value for enum Sweep::Axis");
}

Sweep& Scan::GetSweep(int axis, std::size_t index) {
    return const_cast<Sweep&>(static_cast<const Scan&>(*this).GetSweep(axis, index));
}

const Sweep& Scan::GetSweep(int axis, std::size_t index) const {
    const SweepList& sweeps = GetSweeps(axis);
    if (index >= sweeps.size())
        throw InvalidParameterException("Sweep index out of range");
    return sweeps[index];
}

Json::Value& Scan::GetSweepMetaData(int axis, std::size_t index) {
    return MetaData["RawData"][AxisLabel(axis)][std::to_string(index + 1)];
}

const Json::Value& Scan::GetSweepMetaData(int axis, std::size_t index) const {
    return FindJsonMember(MetaData, {"RawData", AxisLabel(axis), std::to_string(index + 1)});
}

bool Scan::IsSweepCorrupt(int axis, std::size_t index) const {
    const Sweep& sweep = GetSweep(axis, index);
    // Older files, and 1.1.3.0, wrote states that do not describe the data.
    const Enum<ScanFileVersion> version = Enum<ScanFileVersion>::FromString(versionText);
    if (!version.IsValid() || version < Enum<ScanFileVersion>(ScanFileVersion::V1_0_3_1) ||
        version == Enum<ScanFileVersion>(ScanFileVersion::V1_1_3_0))
        return false;
    const auto state = static_cast<std::int32_t>(sweep.dataState);
    return state < 0 || sweep.dataState == DataState::sample_overrun ||
           sweep.dataState == DataState::sequence_overrun;
}

bool Scan::HasEMData() const {
    if (!emScan || emScan->GetPasses().empty() || !emStartupTestsPassed)
        return false;
    std::string text;
    try {
        text = ReadApplicationSWVersion(MetaData);
    } catch (const Json::LogicError&) {
        return false; // a number is no version text
    }
    const auto version = ApplicationSWVersionValue(text);
    return version && *version >= FirstEMVersion;
}

std::string Scan::GetScanName() const {
    const Json::Value& information = userSettings.information;
    if (!information.isObject())
        return {};
    const Json::Value& name = information["ScanName"];
    if (name.isNull())
        return {};
    // A number is not a name; the JSON library's conversion would print it.
    if (!name.isString())
        Json::throwLogicError("Type is not convertible to string");
    return name.asString();
}

void Scan::UpdateMeasuringSubType() {
    if (scanKind == ScanKindUnknown) {
        const std::size_t x = xSweeps.size();
        const std::size_t y = ySweeps.size();
        if (x == 1 && y == 0)
            scanKind = QuickScan;
        else if (x == 4 && y == 4)
            scanKind = ImageScan4x4;
        else if (x == 8 && y == 8)
            scanKind = ImageScan8x8;
    }
    if (MetaData.isNull())
        return;
    MetaData["Attributes"]["MeasuringSubType"] = MeasuringSubTypeText(scanKind, "Unknown");
    MetaData["MeasurementType"]["Value"] = scanKind == QuickScan ? "QuickScanRecording" : "ImageScan";
}

void Scan::UpdateStartPoint() {
    if (startPoint != StartPointUnset)
        return;
    UpdateMeasuringSubType();
    if (scanKind == QuickScan) {
        Json::Value& properties = MetaData["RawData"]["Properties"];
        if (properties["StartDirection"].isNull())
            properties["StartDirection"] = properties["ScanDirection"];
        startPoint = LookUpDirection(properties["StartDirection"], QuickScanDirections);
        if (startPoint == StartPointUnset)
            startPoint = LeftRight;
    } else if (IsImageScan(scanKind)) {
        startPoint = LookUpDirection(MetaData["RawData"]["Properties"]["StartPoint"], ImageScanCorners);
        if (startPoint == StartPointUnset)
            startPoint = TopLeft;
    }
}

void Scan::UpdateSweepMetaData() {
    const Json::Value defaultEntry = ParseJsonText(SweepMetaDataTemplate);
    for (const int axis : {Sweep::X, Sweep::Y}) {
        const SweepList& sweeps = GetSweeps(axis);
        for (std::size_t index = 0; index < sweeps.size(); ++index) {
            if (sweeps[index].channels.empty())
                continue;
            Json::Value& entry = GetSweepMetaData(axis, index);
            if (entry.isNull())
                entry = defaultEntry;
            entry["ScanDirection"] = sweeps[index].reversed ? "Right-Left" : "Left-Right";
        }
    }
}

double Scan::GetMeanDelayTemperature() const {
    if (!xSweeps.empty() && !ySweeps.empty())
        return (xSweeps.GetMeanDelayTemperature() + ySweeps.GetMeanDelayTemperature()) * 0.5;
    if (!xSweeps.empty())
        return xSweeps.GetMeanDelayTemperature();
    if (!ySweeps.empty())
        return ySweeps.GetMeanDelayTemperature();
    return std::nan("");
}

void Scan::AlignChannels() {
    xSweeps.AlignChannels();
    ySweeps.AlignChannels();
}

std::size_t Scan::GetMaxAScanCount() const {
    return std::max(xSweeps.GetMaxAScanCount(), ySweeps.GetMaxAScanCount());
}

void Scan::PadAScans(std::size_t n) {
    xSweeps.PadAScans(n);
    ySweeps.PadAScans(n);
}

void Scan::TruncateAScans(std::size_t n) {
    xSweeps.TruncateAScans(n);
    ySweeps.TruncateAScans(n);
}

} // namespace HDF
