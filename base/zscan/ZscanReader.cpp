/*
 * Loads a .zscan file into a Scan and registers itself as the reader for files that begin with the
 * magic text. ReadZscan checks the opened file, then reads the version, the settings and metadata,
 * the previews and, unless only the header is wanted, the sweeps. The version decides whether
 * values come from HDF5 attributes or JSON documents, and the metadata must be in place before the
 * sweeps, which look up their entries in it. Several optional parts fall back to defaults with a
 * log entry, while HDF5, JSON and memory failures that get through leave as
 * InvalidHdfFileException.
 */
#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanFileLimits.h"
#include "base/scan/ScanInput.h"
#include "base/scan/ScanReaders.h"
#include "base/zscan/ByteData.h"
#include "base/zscan/FileTypes.h"
#include "base/zscan/H5Log.h"
#include "base/zscan/JsonMerge.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/StringData.h"
#include "base/zscan/SweepData.h"
#include "base/zscan/UserBlock.h"
#include "common/Log.h"
#include "common/Progress.h"
#include "common/UserFiles.h"

#include <H5Cpp.h>
#include <json/value.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace HDF {
namespace {
const std::string DefaultApplicationSettingsFile = "DefaultApplicationSettings.cfg";
// A defaults file is a few kilobytes; anything near this is not one.
constexpr std::streamsize MaxDefaultsBytes = 16 << 20;
// Files of this version give their values as HDF5 attributes and a record dataset; the other
// versions give them in JSON documents.
const std::string OldestVersion = "1.0.0.0";
// These four stand in for unreadable values of the oldest version only.
constexpr float DefaultSampleTime = 50.0f;    // ps
constexpr float DefaultSampleDistance = 5.0f; // mm
constexpr float DefaultTrackDistance = 30.0f; // mm
constexpr float DefaultPermittivity = 6.3f;
// The three limits cap the A-scans per B-scan, and only when the caller asks for limited reading;
// otherwise Limit passes BScan::NoLimit.
constexpr std::size_t QuickScanAScanLimit = 2040;
constexpr std::size_t ImageScan4x4AScanLimit = 160;
constexpr std::size_t ImageScan8x8AScanLimit = 280;
// Edge lengths of the square previews: 32 stands for the dataset "Images/32x32".
constexpr int PreviewEdges[] = {32, 48, 96};

// The defaults of the "Application" settings, from the configuration folder
// or the program's, never the working folder: a stranger's folder cannot set
// them. A missing file gives null; a file that does not parse gives what the
// parser built before the error.
Json::Value ReadDefaultApplicationSettings() {
    const std::filesystem::path file = FindUserFile(DefaultApplicationSettingsFile, ProgramFolder());
    if (file.empty())
        return Json::Value();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Json::Value();
    std::string text(MaxDefaultsBytes, '\0');
    // A file shorter than the buffer sets the stream's fail bit although its bytes have arrived,
    // so gcount and not the stream state tells how much text there is.
    in.read(text.data(), MaxDefaultsBytes);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseJsonText(text, true);
}

float ReadFloatAttribute(const H5::Group& group, const std::string& name) {
    float value = 0.0f;
    const H5::Attribute attribute = group.openAttribute(name);
    // The read below fills a single float, so an attribute with more values would write past it.
    if (attribute.getSpace().getSimpleExtentNpoints() != 1)
        throw H5::AttributeIException("ReadFloatAttribute",
                                      "attribute \"" + name + "\" is not a single value");
    attribute.read(H5::PredType::NATIVE_FLOAT, &value);
    return value;
}

// "Permittivity" of the oldest format's one-record scan "Properties".
float ReadOldestPermittivity(const H5::Group& rawData) {
    const H5::CompType type = CreateScanPropertiesType();
    std::vector<char> record(type.getSize());
    ReadFirstRecord(rawData.openDataSet("Properties"), type, record.data());
    float permittivity = 0.0f;
    // Copied bytewise because the offset inside the record need not be aligned for a float.
    std::memcpy(&permittivity, record.data() + ScanPermittivityOffset, sizeof permittivity);
    return permittivity;
}

// A member path read without creating anything; a missing member is null.
const Json::Value& Member(const Json::Value& value, std::initializer_list<const char*> path) {
    const Json::Value* current = &value;
    // The const operator[] gives null for a missing key and accepts null as its object, so the
    // path may end early at any level. The result refers into value or to JsonCpp's shared null,
    // so it must not outlive value.
    for (const char* key : path)
        current = &(*current)[key];
    return *current;
}

bool StartupTestsPassed(const Json::Value& tests, bool current) {
    // Without a list of tests the earlier verdict stands.
    if (!tests.isArray())
        return current;
    // Only a non-zero "EMSensor" fails. Tests without that member, or with null in it, are passed
    // over, so an empty list counts as passed.
    for (const Json::Value& test : tests)
        if (test.isMember("EMSensor") && !test["EMSensor"].isNull() && test["EMSensor"].asInt() != 0)
            return false;
    return true;
}

std::size_t Limit(bool limitAScans, std::size_t limit) { return limitAScans ? limit : BScan::NoLimit; }

// Refuses a file whose sweeps declare more than any scan the device records,
// before any of them is read.
void CheckSweepBudget(std::uint64_t bytes) {
    if (bytes > Limits::DocumentBytes)
        throw InvalidHdfFileException("The sweeps of the scan file take " + std::to_string(bytes) +
                                      " bytes, more than " + std::to_string(Limits::DocumentBytes));
}
} // namespace

void Scan::ReadZscan(bool limitAScans, bool headerOnly) {
    SilenceLibraryErrors();
    RegisterScanFileVersions();
    RegisterDataStates();
    // Each step reads the one open file, so that a file put in its place
    // meanwhile, a FIFO that would hold HDF5's open, is never read. Stamped
    // before the read: a save by another writer during it makes the next save
    // of this document ask rather than undo it.
    FileStamp read;
    const auto check = [&](const FileDescriptor& input) {
        if (ReadLeadingText(input, filePath) != ScanFileMagic)
            throw InvalidHdfFileException("Invalid user block");
        // isHdf5 can throw as well as return false. Both end in the same exception below, but only
        // the throw leaves a log entry.
        bool isHdf5 = false;
        try {
            isHdf5 = H5::H5File::isHdf5(OpenedPath(input));
        } catch (const H5::Exception& error) {
            LogH5Error(error);
        }
        if (!isHdf5)
            throw InvalidHdfFileException("Not a valid HDF5 file");
        read = FileStamp::OfOpenFile(input.Get());
    };

    try {
        const H5::H5File file = OpenScanFile(filePath, false, check);
        const H5::Group root = file.openGroup("/");
        // Stored before it is checked, so versionText holds the file's text even when the version
        // is refused.
        versionText = ReadStringAttribute(root, "Version");
        const auto version = Enum<ScanFileVersion>::FromString(versionText);
        if (!version.IsValid()) {
            const std::string latest = Enum<ScanFileVersion>::Last().ToString();
            throw InvalidHdfFileVersionException(versionText,
                                                 "Unsupported KD 700 file (.zscan) version: " + versionText +
                                                     "\nLatest supported version is: " + latest + "\n");
        }
        // Loaded before the file's own "Application" document, which ReadSettingsDocuments merges
        // into these values. For the oldest version, which has no such step, the defaults are the
        // final settings.
        try {
            userSettings.application = ReadDefaultApplicationSettings();
        } catch (const std::runtime_error& error) {
            Log::LogException(error);
            userSettings.application = Json::Value();
        }
        // The result may be ScanKindUnknown, which is settled further down from the groups the
        // file holds.
        scanKind = ScanKindFromSubType(ReadStringAttribute(root, "MeasuringSubType"));
        const H5::Group rawData = root.openGroup("Measuring/RawData");

        if (versionText == OldestVersion) {
            // The three values stand or fall together: if one attribute cannot be read, all three
            // take their defaults, so file values and defaults do not mix.
            try {
                sampleTime = ReadFloatAttribute(rawData, "SampleTimeActual");
                sampleDistance = ReadFloatAttribute(rawData, "SampleDistance");
                trackDistance = ReadFloatAttribute(rawData, "TrackDistance");
            } catch (const H5::Exception& error) {
                LogH5Error(error);
                sampleTime = DefaultSampleTime;
                sampleDistance = DefaultSampleDistance;
                trackDistance = DefaultTrackDistance;
            }
            // Falls back on its own, so a missing "Properties" dataset does not touch the three
            // values above.
            try {
                permittivity = ReadOldestPermittivity(rawData);
            } catch (const H5::Exception& error) {
                LogH5Error(error);
                permittivity = DefaultPermittivity;
            }
        } else {
            // This document is required: if it is absent, ReadStringDataSet throws and the whole
            // read fails. The calibration below is optional and then parses from the empty text.
            MetaData = ParseJsonText(ReadStringDataSet(root, "Measuring/MetaData"));
            ReadUserSettings(root.openGroup("UserSettings"), userSettings);
            const Json::Value& attributes = Member(MetaData, {"RawData", "Attributes"});
            // A missing member is null, which JsonCpp converts to 0.
            sampleTime = attributes["SampleTimeActual"].asFloat();
            sampleDistance = attributes["SampleDistance"].asFloat();
            trackDistance = attributes["TrackDistance"].asFloat();
            // Has to follow ReadUserSettings, because only then does the "Application" document of
            // the file lie over the program's defaults.
            permittivity = Member(userSettings.application, {"Processing", "Permittivity"}).asFloat();
            Calibration = ParseJsonText(TryReadStringDataSet(root, "Hardware/Calibration"));
            emStartupTestsPassed = StartupTestsPassed(
                Member(MetaData, {"RawData", "SystemStatus", "StartupTests"}), emStartupTestsPassed);
            // Reached only if the whole branch was read, and not for the oldest version.
            settingsWritable = true;
        }

        // Without a "Y" group the file is a quick scan. With one, the kind stays unknown until the
        // sweep groups are counted below, so a header-only read does not settle it.
        if (scanKind == ScanKindUnknown) {
            try {
                rawData.openGroup("Y");
            } catch (const H5::Exception& error) {
                LogH5Error(error);
                scanKind = QuickScan;
            }
        }
        for (const int edge : PreviewEdges)
            ReadPreviewImage(root, edge);
        // An exception before this point leaves the earlier stamp and stored settings in place;
        // one raised by the sweeps comes after both were replaced. The settings must be read
        // before SettingsToStore is called.
        fileStamp_ = read;
        storedSettings_ = SettingsToStore();

        if (!headerOnly) {
            // The non-const operator[] creates "RawData" when it is missing, as it can be for the
            // oldest version, whose branch reads no metadata. ReadSweepList then looks up each
            // sweep by its group name in the axis entry.
            Json::Value& sweepEntries = MetaData["RawData"];
            if (scanKind == QuickScan) {
                const H5::Group x = rawData.openGroup("X");
                // A quick scan has one sweep along X, so a sweep group numbered 2 is refused
                // already here. The "Y" list is not read.
                CheckSweepBudget(SweepListBytes(x, 1));
                Progress::Parts parts(SweepListBScans(x));
                ReadSweepList(x, xSweeps, 1, Limit(limitAScans, QuickScanAScanLimit), sweepEntries["X"],
                              parts);
            } else {
                const H5::Group x = rawData.openGroup("X");
                const H5::Group y = rawData.openGroup("Y");
                // The fuller axis decides: 4 and 4 groups give ImageScan4x4, 5 and 3 give
                // ImageScan8x8. The choice also sets how high a sweep number may go.
                if (scanKind == ScanKindUnknown)
                    scanKind = std::max(x.getNumObjs(), y.getNumObjs()) > 4 ? ImageScan8x8 : ImageScan4x4;
                const bool small = scanKind == ImageScan4x4;
                const std::size_t count = small ? 4 : 8;
                const std::size_t limit =
                    Limit(limitAScans, small ? ImageScan4x4AScanLimit : ImageScan8x8AScanLimit);
                // The axes are added up because both lists are held at the same time, and both are
                // walked before either is read, so a bad name in "Y" is found before "X" is
                // loaded.
                CheckSweepBudget(SweepListBytes(x, count) + SweepListBytes(y, count));
                // One progress count spans both axes, so the two calls below must share it.
                Progress::Parts parts(SweepListBScans(x) + SweepListBScans(y));
                ReadSweepList(x, xSweeps, count, limit, sweepEntries["X"], parts);
                ReadSweepList(y, ySweeps, count, limit, sweepEntries["Y"], parts);
            }
        }
    } catch (const H5::Exception& error) {
        // The three handlers log the original error and pass its message on where it has one, so
        // that callers need not know the exception types of HDF5 or JsonCpp.
        LogH5Error(error);
        throw InvalidHdfFileException(error.getDetailMsg());
    } catch (const Json::Exception& error) {
        Log::LogException(error);
        throw InvalidHdfFileException(error.what());
    } catch (const std::bad_alloc& error) {
        Log::LogException(error);
        throw InvalidHdfFileException("Not enough memory to read the scan file");
    }

    // These checks run after a header-only read too. They stand outside the try blocks, so what
    // they throw reaches the caller unchanged.
    xSweeps.CheckConsistency();
    ySweeps.CheckConsistency();
    try {
        // Both updates come last, when the scan kind and the sweeps are settled. Their JSON errors
        // are turned into InvalidHdfFileException as above.
        UpdateMeasuringSubType();
        UpdateStartPoint();
    } catch (const Json::Exception& error) {
        Log::LogException(error);
        throw InvalidHdfFileException(error.what());
    }
}

void Scan::ReadEMViewSettings(const H5::Group& group) {
    try {
        ReadModulesJson(ParseJsonText(TryReadStringDataSet(group, "Modules")), emViewSettings, true);
        NormalizeModulesSettings(emViewSettings);
    } catch (const std::exception& error) {
        Log::LogException(error);
        // The parser fills emViewSettings in place, so a failure halfway would otherwise leave a
        // mix of old and new values.
        emViewSettings = User::Settings();
    }
}

void Scan::ReadUserSettings(const H5::Group& group, ScanUserSettings& settings) {
    // Fills the scan's own emViewSettings, whichever settings object was passed; only the
    // documents go into settings.
    ReadEMViewSettings(group);
    ReadSettingsDocuments(group, settings);
}

void Scan::ReadSettingsDocuments(const H5::Group& group, ScanUserSettings& settings) {
    // An absent dataset reads as the empty text, which parses to nothing: the
    // documents then keep what they held, the marker lists end up empty.
    MergeJson(settings.application, ParseJsonText(TryReadStringDataSet(group, "Application")));
    const std::string information = TryReadStringDataSet(group, "Information");
    // Replaced only when there is text. A parsed array or number becomes null, so the information
    // is either an object or null afterwards.
    if (!information.empty()) {
        settings.information = ParseJsonText(information);
        if (!settings.information.isNull() && !settings.information.isObject())
            settings.information = Json::Value();
    }
    // Gives FromJson null or an object, nothing else: a document holding an array, text or number
    // is treated like an absent one.
    const auto markerValue = [&](const std::string& path) {
        Json::Value value = ParseJsonText(TryReadStringDataSet(group, path));
        return value.isNull() || value.isObject() ? value : Json::Value();
    };
    settings.markers.annotations.FromJson(markerValue("Markers/Annotations"));
    const std::string depthCalibration = TryReadStringDataSet(group, "Markers/DepthCalibration");
    if (!depthCalibration.empty())
        settings.markers.depthCalibration = ParseJsonText(depthCalibration);
    settings.markers.distances.FromJson(markerValue("Markers/Distances"));
    settings.markers.drillholes.FromJson(markerValue("Markers/Drillholes"));
}

void Scan::ReadPreviewImage(const H5::Group& root, int edge) {
    const std::string name = std::to_string(edge);
    Bytes bytes;
    // For edge 32 this reads "Images/32x32" with a size cap derived from 32. If nothing is read,
    // previewImages gets no entry, and one already there stays.
    if (TryReadBlob(root, "Images/" + name + "x" + name, bytes,
                    Limits::PreviewBytes(static_cast<std::uint64_t>(edge))))
        previewImages[edge] = std::move(bytes);
}

namespace {
// Files of this kind begin with this text.
[[maybe_unused]] const bool readerAdded =
    (AddScanReader("Talvo Measuring", [](Scan& scan, bool limitAScans,
                                         bool headerOnly) { scan.ReadZscan(limitAScans, headerOnly); }),
     true);
} // namespace

} // namespace HDF

// Named in the library's link options, so that every program linking the
// library holds this file and its reader is in the table.
extern "C" void kd_zscan_reader() {}
