#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/InputFile.h"

#include "base/scan/Channels.h"
#include "base/scan/Scan.h"
#include "common/JsonText.h"
#include "common/Version.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

// Prints what a scan file holds as JSON: its kind, the versions involved, the
// sweeps with their channels and sizes. Tests and benchmarks compare it with
// what h5py reads from the same file.
namespace {
const char* KindText(HDF::ScanKind kind) {
    switch (kind) {
    case HDF::QuickScan:
        return "QuickScanRecording";
    case HDF::ImageScan4x4:
        return "ImageScan4x4";
    case HDF::ImageScan8x8:
        return "ImageScan8x8";
    default:
        return "Unknown";
    }
}

Json::Value SweepInfo(const Sweep& sweep, std::size_t index, std::uint64_t& samples) {
    Json::Value info;
    info["number"] = static_cast<Json::UInt64>(index + 1);
    info["reversed"] = sweep.reversed;
    info["dataState"] = Enum<HDF::DataState>::ToString(sweep.dataState);
    info["channels"] = Json::Value(Json::arrayValue);
    for (const auto& [key, bscan] : sweep.channels) {
        Json::Value channel;
        channel["name"] = HDF::ChannelName(key);
        channel["aScans"] = static_cast<Json::UInt64>(bscan.aScans.size());
        channel["samplesPerAScan"] =
            static_cast<Json::UInt64>(bscan.aScans.empty() ? 0 : bscan.aScans.front().size());
        info["channels"].append(channel);
        samples += bscan.GetSampleCount();
    }
    info["temperatureRecords"] = static_cast<Json::UInt64>(sweep.temperatures.size());
    info["emRecords"] = static_cast<Json::UInt64>(sweep.emRecords.size());
    return info;
}

int Run(const KdTool::Arguments& arguments) {
    if (arguments.empty() || arguments.size() > 2 || (arguments.size() == 2 && arguments[1] != "--limit"))
        throw std::invalid_argument("usage: info FILE [--limit]");
    const std::string& path = arguments[0];
    KdTool::RequireRegularFile(path);
    HDF::Scan scan;
    scan.Open(path, arguments.size() == 2, false);

    Json::Value info;
    info["file"] = path;
    info["kind"] = KindText(scan.scanKind);
    info["startPoint"] = scan.startPoint;
    info["versions"]["file"] = scan.versionText;
    info["versions"]["latestSupported"] = Enum<ScanFileVersion>::Last().ToString();
    info["versions"]["applicationSW"] =
        scan.MetaData["MeasurementSource"]["Attributes"]["VersionNumbers"]["ApplicationSW"];
    info["versions"]["program"] = GetFullVersionString();
    info["sampleTime"] = scan.sampleTime;
    info["sampleDistance"] = scan.sampleDistance;
    info["trackDistance"] = scan.trackDistance;
    info["permittivity"] = scan.permittivity;
    info["settingsWritable"] = scan.settingsWritable;
    info["snapshots"] = scan.GetSnapshotCount();

    std::uint64_t samples = 0;
    for (const auto& [axis, name] : {std::pair{Sweep::X, "X"}, std::pair{Sweep::Y, "Y"}}) {
        Json::Value& sweeps = info["sweeps"][name] = Json::Value(Json::arrayValue);
        const SweepList& list = scan.GetSweeps(axis);
        for (std::size_t i = 0; i < list.size(); ++i)
            sweeps.append(SweepInfo(list[i], i, samples));
    }
    // The size of the version read, whatever the path names by now.
    const std::int64_t readBytes = scan.GetFileStamp().size;
    info["sizes"]["fileBytes"] = static_cast<Json::UInt64>(
        readBytes >= 0 ? static_cast<std::uint64_t>(readBytes) : std::filesystem::file_size(path));
    info["sizes"]["samples"] = static_cast<Json::UInt64>(samples);
    info["sizes"]["sampleBytes"] = static_cast<Json::UInt64>(samples * sizeof(std::int16_t));
    info["sizes"]["previewImages"] = Json::Value(Json::objectValue);
    for (const auto& [edge, bytes] : scan.previewImages)
        info["sizes"]["previewImages"][std::to_string(edge)] = static_cast<Json::UInt64>(bytes.size());
    std::cout << ToStyledJson(info);
    return 0;
}

const KdTool::Command::Registration registration{
    "info", {"FILE [--limit]", "prints a scan's kind, versions, sweeps, channels and sizes as JSON", Run}};
} // namespace
