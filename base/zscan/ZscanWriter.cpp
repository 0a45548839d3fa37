#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "base/zscan/FileRewrite.h"
#include "base/zscan/H5Log.h"
#include "base/zscan/NewScanFile.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/SnapshotName.h"
#include "base/zscan/StagedReplace.h"
#include "base/zscan/StringData.h"
#include "base/zscan/SweepData.h"
#include "base/zscan/UserBlock.h"
#include "common/Exception.h"
#include "common/JsonText.h"
#include "common/Log.h"

#include <H5Cpp.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace HDF {
namespace {
const std::string SnapshotsPath = "/UserSettings/Snapshots";
const std::string InformationURL = "https://www.talvo.example/kd700";

std::string PreviewName(int edge) {
    const std::string side = std::to_string(edge);
    return edge == 0 ? "Preview" : side + "x" + side;
}

// "Modules" as the EM view settings give it; a failure writes null.
Json::Value ModulesJson(const User::Settings& settings) {
    try {
        return WriteModulesJson(settings);
    } catch (const std::exception& error) {
        Log::LogException(error);
        return Json::Value();
    }
}

// A snapshot stores its own depth calibration beside the document's marker
// lists; a save stores the document's.
void WriteMarkerTexts(H5::Group& markers, const Json::Value& depthCalibration, const ScanMarkers& lists,
                      const Scan::JsonWriter& write) {
    write(markers, "Annotations", lists.annotations.ToJson());
    write(markers, "DepthCalibration", depthCalibration);
    write(markers, "Distances", lists.distances.ToJson());
    write(markers, "Drillholes", lists.drillholes.ToJson());
}

// Bounds of the disk room that the objects a write stores take, reserved
// before the write.
std::uint64_t BytesRoom(std::uint64_t bytes) { return bytes + RoomPerObject; }

std::uint64_t TextRoom(const Json::Value& value) { return BytesRoom(ToStyledJson(value).size()); }

// A JsonWriter that adds up the room of the texts instead of writing them.
Scan::JsonWriter TextCounter(std::uint64_t& bytes) {
    return [&bytes](H5::Group&, const std::string&, const Json::Value& value) { bytes += TextRoom(value); };
}

std::uint64_t BScanRoom(const BScan& bscan) {
    std::uint64_t samples = 0;
    for (const AScan& aScan : bscan.aScans)
        samples += aScan.size();
    // Compressed only where that makes a chunk smaller.
    return BytesRoom(samples * sizeof(std::int16_t));
}

std::uint64_t SweepListRoom(const SweepList& list) {
    std::uint64_t bytes = RoomPerObject;
    for (const Sweep& sweep : list) {
        bytes += RoomPerObject + BScanRoom(sweep.control) +
                 BytesRoom(sweep.temperatures.size() * sizeof(SensorTemp)) +
                 BytesRoom(sweep.emRecords.size() * sizeof(SensorEM));
        for (const auto& channel : sweep.channels)
            bytes += BScanRoom(channel.second);
    }
    return bytes;
}

// The snapshot's group and its markers' group with their texts.
std::uint64_t SnapshotRoom(const Json::Value& application, const Json::Value& depthCalibration,
                           const ScanMarkers& lists) {
    std::uint64_t bytes = 3 * RoomPerObject + TextRoom(application);
    H5::Group none;
    WriteMarkerTexts(none, depthCalibration, lists, TextCounter(bytes));
    return bytes;
}

// What a settings save writes anew; everything else is copied as it is.
const std::set<std::string>& SettingsObjects() {
    static const std::set<std::string> objects = {
        "/Images",
        "/UserSettings/Application",
        "/UserSettings/Information",
        "/UserSettings/Markers/Annotations",
        "/UserSettings/Markers/DepthCalibration",
        "/UserSettings/Markers/Distances",
        "/UserSettings/Markers/Drillholes",
        "/UserSettings/Modules",
    };
    return objects;
}

bool HasSnapshot(const std::string& path, const std::string& name) {
    SilenceLibraryErrors();
    try {
        const H5::H5File file = OpenScanFile(path, false);
        return file.openGroup(SnapshotsPath).nameExists(name);
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return false;
    }
}

void LogRefusedName(const std::string& name) {
    Log::Stream(Log::error, "Scan") << "refused snapshot name \"" << name << "\"";
}
} // namespace

void Scan::SaveAs(const std::string& path, const std::string& secondText) {
    NewScanFile file(path, NewFileBytes());
    WriteNewFile(file, secondText);
    file.Commit();
}

void Scan::WriteNewFile(NewScanFile& target, const std::string& secondText) {
    SilenceLibraryErrors();
    try {
        H5::H5File file = target.Create(NewScanFileCreation());
        WriteAll(file);
        file.close();
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        throw Exception(error.getDetailMsg());
    }
    WriteUserBlock(target.Path(), secondText);
}

// Follows WriteAll object by object.
std::uint64_t Scan::NewFileBytes() const {
    // The superblock, the root group with its attributes and the groups
    // holding the rest.
    std::uint64_t bytes = 8 * RoomPerObject + TextRoom(AssemblyList) + TextRoom(MetaData) +
                          SweepListRoom(xSweeps) + SweepListRoom(ySweeps) + SettingsBytes();
    if (!productionData.empty())
        bytes += BytesRoom(productionData.size()) + TextRoom(Calibration);
    return bytes;
}

std::uint64_t Scan::SettingsBytes() const {
    std::uint64_t bytes = RoomPerObject;
    H5::Group none;
    WriteSettingsTexts(none, none, TextCounter(bytes));
    for (const auto& image : previewImages)
        bytes += BytesRoom(image.second.size());
    return bytes;
}

void Scan::WriteAll(H5::H5File& file) {
    RegisterScanFileVersions();
    H5::Group root = file.openGroup("/");
    WriteStringAttribute(root, "BaseType", "Sensing");
    WriteStringAttribute(root, "MeasuringType", "GroundPenetratingRadar");
    WriteStringAttribute(root, "MeasuringSubType", MeasuringSubTypeText(scanKind, "Scan"));
    WriteStringAttribute(root, "MeasuringSource", "Talvo KD 700");
    WriteStringAttribute(root, "Version", Enum<ScanFileVersion>::Last().ToString());
    WriteStringAttribute(root, "InformationURL", InformationURL);

    H5::Group hardware = root.createGroup("Hardware");
    WriteJsonDataSet(hardware, "AssemblyList", AssemblyList);
    if (!productionData.empty()) {
        WriteByteDataSet(hardware, "ProductionData", productionData);
        WriteJsonDataSet(hardware, "Calibration", Calibration);
    }

    H5::Group measuring = root.createGroup("Measuring");
    WriteJsonDataSet(measuring, "MetaData", MetaData);
    H5::Group rawData = measuring.createGroup("RawData");
    WriteSweepList(rawData, "X", xSweeps);
    WriteSweepList(rawData, "Y", ySweeps);

    H5::Group settings = root.createGroup("UserSettings");
    H5::Group markers = settings.createGroup("Markers");
    WriteSettingsTexts(settings, markers, WriteJsonDataSet);
    WritePreviewImages(root);
}

SaveResult Scan::Rewrite(const std::set<std::string>& leftOut, std::uint64_t editBytes,
                         const FileStamp* expected, const std::function<void(H5::H5File&)>& edit,
                         FileStamp* written) {
    SilenceLibraryErrors();
    using Outcome = SaveResult::Outcome;
    try {
        const FileChange change = RewriteScanFile(filePath, leftOut, editBytes, edit, expected);
        // An unchecked write over another writer's version is not among the
        // versions the documents hold; its bytes are this document's still.
        const bool overOtherVersion = fileStamp_ != change.replaced;
        TakeOwnChange(change);
        if (overOtherVersion)
            KeepRecordedFile(change.written);
        if (written)
            *written = change.written;
        return {Outcome::Saved, {}};
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return {Outcome::Failed, error.getDetailMsg()};
    } catch (const ChangedFileException& error) {
        // The user is asked what to do; no failure of the program.
        Log::Write(Log::warning, "Scan", error.what());
        return {Outcome::ChangedElsewhere, error.what()};
    } catch (const std::exception& error) {
        Log::LogException(error);
        return {Outcome::Failed, error.what()};
    }
}

SaveResult Scan::WriteUserSettings(SaveKind kind) { return WriteSettings(kind, 0, {}); }

SaveResult Scan::WriteUserSettingsAndSnapshot(const std::string& name, const ScanUserSettings& settings) {
    if (!IsValidSnapshotName(name)) {
        LogRefusedName(name);
        return {SaveResult::Outcome::Failed, "\"" + name + "\" is no snapshot name"};
    }
    return WriteSettings(SaveKind::Checked, SnapshotBytes(settings),
                         [&](H5::H5File& file) { WriteSnapshot(file, name, settings); });
}

SaveResult Scan::WriteSettings(SaveKind kind, std::uint64_t moreBytes,
                               const std::function<void(H5::H5File&)>& more) {
    if (!settingsWritable)
        return {SaveResult::Outcome::Failed, "the file's settings are opened read-only"};
    StoredSettings stored = SettingsToStore();
    // Writing what the file holds from this document's last read or write
    // would undo whatever another writer saved since.
    if (kind == SaveKind::OnlyIfChanged && stored == storedSettings_)
        return {SaveResult::Outcome::Unchanged, {}};
    // A complete new file replaces the old one, so that a crash leaves one or
    // the other, never a mixture; the radar data is copied as stored.
    FileStamp written;
    SaveResult result = Rewrite(
        SettingsObjects(), SettingsBytes() + moreBytes, kind == SaveKind::Unchecked ? nullptr : &fileStamp_,
        [&](H5::H5File& file) {
            H5::Group root = file.openGroup("/");
            H5::Group settings = root.openGroup("UserSettings");
            H5::Group markers = settings.openGroup("Markers");
            WriteSettingsTexts(settings, markers, WriteJsonDataSet);
            WritePreviewImages(root);
            if (more)
                more(file);
        },
        &written);
    if (result) {
        fileStamp_ = written;
        storedSettings_ = std::move(stored);
    }
    return result;
}

void Scan::TakeSettingsAsStored() { storedSettings_ = SettingsToStore(); }

bool Scan::SettingsChanged() const { return SettingsToStore() != storedSettings_; }

bool Scan::FileChangedElsewhere() const { return FileStamp::Of(filePath) != fileStamp_; }

Scan::StoredSettings Scan::SettingsToStore() const {
    StoredSettings stored;
    H5::Group none;
    WriteSettingsTexts(none, none, [&](H5::Group&, const std::string&, const Json::Value& value) {
        stored.texts.push_back(ToStyledJson(value));
    });
    stored.images = previewImages;
    return stored;
}

void Scan::TakeFile(const std::string& path) {
    filePath = path;
    fileStamp_ = FileStamp::Of(path);
    storedSettings_ = StoredSettings();
    KeepRecordedFile(fileStamp_);
}

void Scan::WriteSettingsTexts(H5::Group& settings, H5::Group& markers, const JsonWriter& write) const {
    write(settings, "Application", userSettings.application);
    write(settings, "Information", userSettings.information);
    WriteMarkerTexts(markers, userSettings.markers.depthCalibration, userSettings.markers, write);
    write(settings, "Modules", ModulesJson(emViewSettings));
}

void Scan::WritePreviewImages(H5::Group& root) {
    ReplaceObject(root, "Images", [&](H5::Group& parent, const std::string& staged) {
        H5::Group images = parent.createGroup(staged);
        for (const auto& [edge, bytes] : previewImages) {
            // A chunk cannot be empty, and an empty image shows nothing anyway.
            if (bytes.empty()) {
                Log::Stream(Log::warning, "H5") << "empty preview image " << PreviewName(edge) << " left out";
                continue;
            }
            WriteByteDataSet(images, PreviewName(edge), bytes);
        }
    });
}

int Scan::GetSnapshotCount() const {
    SilenceLibraryErrors();
    try {
        const H5::H5File file = OpenScanFile(filePath, false);
        return static_cast<int>(file.openGroup(SnapshotsPath).getNumObjs());
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return 0;
    }
}

int Scan::AddSnapshot(const std::string& name, const ScanUserSettings& settings) {
    if (!IsValidSnapshotName(name)) {
        LogRefusedName(name);
        return -1;
    }
    const SaveResult added = Rewrite({}, SnapshotBytes(settings), nullptr,
                                     [&](H5::H5File& file) { WriteSnapshot(file, name, settings); });
    if (!added)
        return -1;
    return GetSnapshotCount() - 1;
}

std::uint64_t Scan::SnapshotBytes(const ScanUserSettings& settings) const {
    return SnapshotRoom(settings.application, settings.markers.depthCalibration, userSettings.markers);
}

void Scan::WriteSnapshot(H5::H5File& file, const std::string& name, const ScanUserSettings& settings) const {
    H5::Group userSettingsGroup = file.openGroup("/UserSettings");
    H5::Group snapshots = userSettingsGroup.nameExists("Snapshots")
                              ? userSettingsGroup.openGroup("Snapshots")
                              : userSettingsGroup.createGroup("Snapshots");
    // Another program may have stored one of this name (the same second)
    // while this one waited for the file.
    if (snapshots.nameExists(name))
        throw Exception("a snapshot named \"" + name + "\" exists already");
    H5::Group snapshot = snapshots.createGroup(name);
    WriteJsonDataSet(snapshot, "Application", settings.application);
    H5::Group markers = snapshot.createGroup("Markers");
    WriteMarkerTexts(markers, settings.markers.depthCalibration, userSettings.markers, WriteJsonDataSet);
}

Snapshot Scan::GetSnapshotByIndex(int index) {
    Snapshot snapshot;
    SilenceLibraryErrors();
    try {
        const H5::H5File file = OpenScanFile(filePath, false);
        const H5::Group snapshots = file.openGroup(SnapshotsPath);
        if (index < 0 || static_cast<hsize_t>(index) >= snapshots.getNumObjs())
            return snapshot;
        snapshot.name = snapshots.getObjnameByIdx(static_cast<hsize_t>(index));
        snapshot.settings = userSettings;
        ReadSnapshotSettings(snapshots.openGroup(snapshot.name), snapshot.settings);
    } catch (const H5::Exception& error) {
        LogH5Error(error);
    }
    return snapshot;
}

Snapshot Scan::GetSnapshotByName(const std::string& name) {
    if (!IsValidSnapshotName(name)) {
        LogRefusedName(name);
        return Snapshot();
    }
    SilenceLibraryErrors();
    try {
        const H5::H5File file = OpenScanFile(filePath, false);
        const H5::Group group = file.openGroup(SnapshotsPath).openGroup(name);
        Snapshot snapshot;
        snapshot.name = name;
        snapshot.settings = userSettings;
        ReadSnapshotSettings(group, snapshot.settings);
        return snapshot;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return Snapshot();
    }
}

bool Scan::DeleteSnapshot(const std::string& name) {
    if (!IsValidSnapshotName(name)) {
        LogRefusedName(name);
        return false;
    }
    if (!HasSnapshot(filePath, name))
        return false;
    return static_cast<bool>(Rewrite({SnapshotsPath + "/" + name}, 0, nullptr, [](H5::H5File&) {}));
}

bool Scan::DeleteSnapshot(int index) {
    const std::string name = GetSnapshotByIndex(index).name;
    return !name.empty() && DeleteSnapshot(name);
}

void Scan::ReadSnapshotSettings(const H5::Group& group, ScanUserSettings& settings) {
    // A snapshot holds no "Modules": the document's EM view settings stay.
    ReadSettingsDocuments(group, settings);
}

void Scan::MigrateUserSettings() {
    Json::Value& application = userSettings.application;
    application["Processing"].removeMember("TimeZero");
    Json::Value& visualization = application["Visualization"];
    for (const char* axis : {"X", "Y", "Z"})
        visualization["CrossSections"][axis].removeMember("Position");
    visualization["Cursor"] = visualization["CursorPosition"];
    visualization.removeMember("CursorPosition");
    visualization["Cursor"].removeMember("SumUpThickness");
    Json::Value& contrast = visualization["CrossSections"]["Contrast"];
    // Integers and bools only: a real such as 0.5 is already in the new scale.
    if (contrast.type() == Json::intValue || contrast.type() == Json::uintValue || contrast.isBool())
        contrast = contrast.asInt() * 10;
    UpdateStartPoint();
    const bool negative = startPoint == RightLeft || startPoint == BottomUp;
    for (DistanceItem& distance : userSettings.markers.distances.items)
        distance.SetValue(negative ? -std::abs(distance.GetValue()) : std::abs(distance.GetValue()));
}

} // namespace HDF
