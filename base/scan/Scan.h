#pragma once

#include "base/scan/RecordedFile.h"
#include "base/scan/SaveResult.h"
#include "base/scan/ScanKind.h"
#include "base/scan/ScanUserSettings.h"
#include "base/scan/SweepList.h"
#include "base/scan/UserSettings.h"
#include "common/FileStamp.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace H5 {
class Group;
class H5File;
} // namespace H5

namespace Sensing {
class EMScan7Trk;
}

namespace HDF {

class NewScanFile;

// The in-memory document of one radar scan, filled from one .zscan or .zm
// file. Held by shared pointer; every live document is listed in Instances so
// that a caller can find the document that already has a file open.
class Scan {
public:
    Scan();
    ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    static const std::set<Scan*>& Instances();
    // A write of this process replaced a version of a file by another: the
    // documents that held the replaced one hold the written one, as no other
    // writer's change came between.
    static void TakeOwnChange(const FileChange& change);

    // Fills the document from the file at the UTF-8 path; the file's leading
    // text picks the reader from the table of base/scan/ScanReaders.h, which
    // the .zscan (base/zscan) and .zm (base/zemf) libraries fill: a program
    // opens the kinds whose libraries it links. limitAScans caps the A-scans
    // read per B-scan; headerOnly reads everything but the sweeps.
    void Open(const std::string& path, bool limitAScans, bool headerOnly);

    // Any other axis throws InvalidParameterException.
    SweepList& GetSweeps(int axis);
    const SweepList& GetSweeps(int axis) const;
    // An index past the list throws InvalidParameterException.
    Sweep& GetSweep(int axis, std::size_t index);
    const Sweep& GetSweep(int axis, std::size_t index) const;

    // MetaData["RawData"][axis label][sweep number]; the non-const form creates
    // missing entries as null, the const form returns a shared null instead.
    Json::Value& GetSweepMetaData(int axis, std::size_t index);
    const Json::Value& GetSweepMetaData(int axis, std::size_t index) const;

    // Only files of a version that records sweep states can name a sweep
    // corrupt: its data state is an overrun or not a registered state.
    bool IsSweepCorrupt(int axis, std::size_t index) const;

    // The EM view has something to show: the EM scan holds a pass, the sensor
    // passed its start-up test and the device's software (2.9.10 on) recorded
    // EM data that the overlay can read.
    bool HasEMData() const;

    // Information["ScanName"]; empty when absent.
    std::string GetScanName() const;
    // The marker lists in their stored JSON form.
    Json::Value GetDrillholesJson() const { return userSettings.markers.drillholes.ToJson(); }
    Json::Value GetAnnotationsJson() const { return userSettings.markers.annotations.ToJson(); }
    Json::Value GetDistancesJson() const { return userSettings.markers.distances.ToJson(); }

    // Derives the scan kind from the sweep counts when it is not known and
    // writes its texts into MetaData.
    void UpdateMeasuringSubType();
    // Derives the start point from the MetaData direction texts when unset.
    void UpdateStartPoint();
    // Gives every sweep with channels a MetaData entry (from a template when
    // missing) that names its direction.
    void UpdateSweepMetaData();

    const std::string& GetFileName() const { return filePath; }
    // The file's bytes as this document read or last wrote them, held while
    // it holds the sweeps (not after a header-only open).
    const RecordedFile& GetRecordedFile() const { return recorded_; }
    Json::Value GetCalibration() const { return Calibration; }

    // X and Y averaged; NaN when the scan has no sweeps at all.
    double GetMeanDelayTemperature() const;

    // The per-direction volume preparation of the document model. They change
    // the channel B-scans in place; the control channels keep their length.
    void AlignChannels();
    std::size_t GetMaxAScanCount() const;
    void PadAScans(std::size_t n);
    void TruncateAScans(std::size_t n);

    std::string filePath;
    std::string versionText; // root attribute "Version" of a .zscan file
    // Raw files only: checksums of the data description form and of the data
    // form, as stored and as calculated while reading.
    std::uint32_t descriptionChecksumInFile = 0;
    std::uint32_t descriptionChecksumCalculated = 0;
    std::uint32_t dataChecksumInFile = 0;
    std::uint32_t dataChecksumCalculated = 0;
    bool settingsWritable = false;
    float permittivity = 6.3f;
    float sampleTime = 50.0f;    // ps
    float sampleDistance = 5.0f; // mm between A-scans along a sweep
    float trackDistance = 30.0f; // mm between neighbouring tracks
    SweepList xSweeps;
    SweepList ySweeps; // empty for quick scans
    ScanKind scanKind = ScanKindUnknown;
    StartPoint startPoint = StartPointUnset;
    bool emStartupTestsPassed = true;
    Json::Value AssemblyList;
    Json::Value MetaData;
    ScanUserSettings userSettings;
    User::Settings emViewSettings; // stored as "Modules"
    // Encoded image files by edge length in pixels; 0 is the unscaled preview.
    std::map<int, std::vector<std::uint8_t>> previewImages;
    std::vector<std::uint8_t> productionData;
    Json::Value Calibration;
    std::shared_ptr<Sensing::EMScan7Trk> emScan;

    // The EM records of both sweep lists as passes; an empty, invalid EM scan
    // when the sensor failed its start-up test or the scan kind has no EM grid.
    std::shared_ptr<Sensing::EMScan7Trk> BuildEMScan() const;

    // The readers of the file kinds, reached through the reader table;
    // defined in base/zscan and base/zemf.
    void ReadZscan(bool limitAScans, bool headerOnly);
    void ReadZemf(bool limitAScans, bool headerOnly);

    // The .zscan file operations (base/zscan); saving lives there. Reading: the user settings of a
    // "UserSettings" group (also a snapshot's) into settings and the EM view
    // settings into the document; a preview image of an edge from "Images".
    void ReadUserSettings(const H5::Group& group, ScanUserSettings& settings);
    void ReadPreviewImage(const H5::Group& root, int edge);

    // Writes the document as a new file through a temporary file beside it;
    // throws Exception and leaves an existing file as it was on failure, a
    // disk without room for the file too.
    void SaveAs(const std::string& path, const std::string& secondText);
    // What SaveAs does short of the rename: the document into the new file,
    // whose room NewFileBytes gives at most. Throws Exception.
    void WriteNewFile(NewScanFile& target, const std::string& secondText);
    std::uint64_t NewFileBytes() const;
    void WriteAll(H5::H5File& file);
    // Rewrites the user settings, EM view settings and preview images of the
    // document's file; fails when the settings are not writable. This and
    // the snapshot changes build a complete new file beside the old one and
    // rename it over it, so that a crash leaves the one or the other.
    SaveResult WriteUserSettings(SaveKind kind = SaveKind::Checked);
    // The checked settings save and a new snapshot of settings in one
    // rewrite: the file takes both or neither.
    SaveResult WriteUserSettingsAndSnapshot(const std::string& name, const ScanUserSettings& settings);
    // What the document's settings hold now counts as what its file holds:
    // what a reader fills in after the read is no change of the user's.
    void TakeSettingsAsStored();
    // The file as it was read or last written (a .zscan file's; empty for
    // other kinds).
    const FileStamp& GetFileStamp() const { return fileStamp_; }
    // The settings hold what the file does not: changed since this document
    // read, wrote or took them as stored.
    bool SettingsChanged() const;
    // Another writer saved (or removed) the file since this document read or
    // wrote it.
    bool FileChangedElsewhere() const;
    // The document belongs to the file at path from now on, a copy of its
    // file just made (Save As): the next save writes all of it there.
    void TakeFile(const std::string& path);
    // At most the room of what WriteUserSettings writes anew.
    std::uint64_t SettingsBytes() const;
    void WritePreviewImages(H5::Group& root);
    // Hands each user-settings text (application, information, the markers,
    // the EM modules) to write, with the group it belongs in: the one list of
    // what a save stores, whether the file is new, rewritten or changed in place.
    using JsonWriter = std::function<void(H5::Group&, const std::string&, const Json::Value&)>;
    void WriteSettingsTexts(H5::Group& settings, H5::Group& markers, const JsonWriter& write) const;
    // Snapshots live in the file only. A name that is empty, ".", ".." or holds
    // a "/" is refused.
    int GetSnapshotCount() const;
    int AddSnapshot(const std::string& name, const ScanUserSettings& settings);
    Snapshot GetSnapshotByIndex(int index);
    Snapshot GetSnapshotByName(const std::string& name);
    bool DeleteSnapshot(const std::string& name);
    bool DeleteSnapshot(int index);
    // Brings the settings of raw-file scans to the current layout.
    void MigrateUserSettings();

private:
    // What a settings save writes, in the order WriteSettingsTexts gives it:
    // two equal ones write the same file.
    struct StoredSettings {
        std::vector<std::string> texts;
        std::map<int, std::vector<std::uint8_t>> images;
        bool operator==(const StoredSettings&) const = default;
    };

    static std::set<Scan*>& Registry();

    StoredSettings SettingsToStore() const;
    // After a write of this document's own: the bytes of the version it
    // wrote, where it held those of the version before.
    void KeepRecordedFile(const FileStamp& written);
    // RewriteScanFile of the document's file, refused (ChangedElsewhere)
    // when expected is given and the file is another version; a failure is
    // logged. written gets the new file's stamp.
    SaveResult Rewrite(const std::set<std::string>& leftOut, std::uint64_t editBytes,
                       const FileStamp* expected, const std::function<void(H5::H5File&)>& edit,
                       FileStamp* written = nullptr);

    // A settings save as kind says, with more written into the new file.
    SaveResult WriteSettings(SaveKind kind, std::uint64_t moreBytes,
                             const std::function<void(H5::H5File&)>& more);
    std::uint64_t SnapshotBytes(const ScanUserSettings& settings) const;
    void WriteSnapshot(H5::H5File& file, const std::string& name, const ScanUserSettings& settings) const;

    void ReadEMViewSettings(const H5::Group& group);
    // The settings documents and marker lists of a "UserSettings" group or a
    // snapshot, without the EM view settings.
    void ReadSettingsDocuments(const H5::Group& group, ScanUserSettings& settings);
    void ReadSnapshotSettings(const H5::Group& group, ScanUserSettings& settings);

    // The version of the file this document read or wrote last, and what its
    // settings held then.
    FileStamp fileStamp_;
    StoredSettings storedSettings_;
    RecordedFile recorded_;
};

} // namespace HDF
