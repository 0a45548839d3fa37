#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanInput.h"
#include "base/scan/ScanReaders.h"
#include "base/scan/SweepLabel.h"
#include "base/zemf/ProductionData.h"
#include "base/zemf/ZemfChunk.h"
#include "base/zemf/ZemfFileHeader.h"
#include "base/zemf/ZemfFormType.h"
#include "base/zemf/ZemfInput.h"
#include "base/zemf/ZemfPreview.h"
#include "base/zemf/ZemfSettings.h"
#include "base/zemf/ZemfSweepReader.h"
#include "common/JsonText.h"
#include "common/Log.h"
#include "common/OptionMap.h"
#include "common/Progress.h"

#include <json/value.h>
#include <json/writer.h>

#include <ext/stdio_filebuf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <limits>

namespace HDF {
namespace {
const std::string SourcePrefix = "Talvo KD 700";
const std::string ReaderTag = "ZEMF reader";
constexpr std::size_t QuickScanRecordCap = 2040;
constexpr std::size_t ImageScan4x4RecordCap = 160;
constexpr std::size_t ImageScan8x8RecordCap = 280;

std::string DisplayText(const Json::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isNull())
        return std::string();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

void LogMetaDataSummary(const Json::Value& metaData) {
    Log::Stream log(Log::debug, ReaderTag);
    const Json::Value& attributes = FindJsonMember(metaData, {"MeasurementSource", "Attributes"});
    log << "Recording timestamp\t:\t"
        << DisplayText(FindJsonMember(metaData, {"RawData", "Properties", "DateTime"})) << "\nSource:\n";
    const std::pair<const char*, const char*> labels[] = {
        {"Name", "SourceName"}, {"Manufacturer", "Manufacturer"}, {"Serial No.", "SerialNum"}};
    for (const auto& [label, member] : labels)
        log << "\t" << label << "\t:\t" << DisplayText(FindJsonMember(attributes, {member})) << "\n";
    const Json::Value& channels = FindJsonMember(attributes, {"UsedChannels"});
    log << "\tChannels\t:\t" << (channels.isNumeric() ? channels.asUInt() : 0u) << "\n"
        << "\tVersion numbers:\n"
        << "\tHW_Version\t:\t" << DisplayText(FindJsonMember(attributes, {"HW_Version"})) << "\n"
        << "\tSW_Version\t:\t" << DisplayText(FindJsonMember(attributes, {"SW_Version"})) << "\n";
    const Json::Value& versions = FindJsonMember(attributes, {"VersionNumbers"});
    if (versions.isObject())
        for (const std::string& name : versions.getMemberNames())
            log << "\t" << name << "\t:\t" << DisplayText(versions[name]) << "\n";
    log << "\n";
}

// An integer member of the data description; absent reads as 0.
std::int64_t Integer(const Json::Value& value) { return value.isNull() ? 0 : value.asInt64(); }

// The file offset of a start member. A start too large to add saturates, so
// that it points past the end of any file instead of wrapping.
std::int64_t At(std::int64_t base, const Json::Value& start) {
    const std::int64_t value = Integer(start);
    return value > std::numeric_limits<std::int64_t>::max() - base ? std::numeric_limits<std::int64_t>::max()
                                                                   : base + value;
}

struct ImageSweeps {
    const Json::Value& starts;
    const Json::Value& lengths;
    const Json::Value& recordCounts;
    std::size_t count;
};

// Debug mode only: every image sweep's length must hold whole records, as
// many as the description says.
void CheckImageStructure(std::uint64_t payloadBase, std::size_t recordSize,
                         std::initializer_list<std::pair<int, ImageSweeps>> axes) {
    Log::Stream log(Log::debug, ReaderTag);
    log << "DataChunkOffset : " << payloadBase << "\nAScanStructSize : " << recordSize << "\n";
    for (const auto& [axis, sweeps] : axes) {
        for (Json::ArrayIndex i = 0; i < sweeps.count; ++i) {
            const std::int64_t length = Integer(sweeps.lengths[i]);
            const std::int64_t records = Integer(sweeps.recordCounts[i]);
            const auto size = static_cast<std::int64_t>(recordSize);
            if (length / size != records || length % size != 0)
                throw InconsistentDataException("mismatching sample type");
            log << SweepLabel(axis, i) << " \toffset       : " << payloadBase << " + "
                << Integer(sweeps.starts[i]) << " = "
                << At(static_cast<std::int64_t>(payloadBase), sweeps.starts[i])
                << "\tlength       : " << length << " ( " << records
                << " samples ) \tstruct check : PASSED\n";
        }
    }
}

// The checksum of a form whose failure the document keeps: both values are
// stored before the failure, logged once, goes on to the caller.
void StoreAndVerify(const ZemfChecksums& checksums, std::uint32_t& inFile, std::uint32_t& calculated) {
    inFile = checksums.inFile;
    calculated = checksums.calculated;
    try {
        checksums.Verify();
    } catch (const InconsistentDataException& error) {
        Log::LogException(error);
        throw;
    }
}

// What the metadata steps leave for the sweep steps: the file version, the
// data description and where the payload begins.
struct ZemfLayout {
    Enum<ZemfFileVersion> version;
    std::string versionText;
    Json::Value description;
    std::int64_t payloadBase = 0;
    bool debug = false;
};

// Header, sensor information, metadata, user settings, checksummed forms,
// previews and production data: everything but the sweeps.
ZemfLayout ReadZemfMetaData(Scan& scan, ZemfInput& input, bool headerOnly) {
    ZemfFileHeader::Read(input);
    ZemfFormType::Read(input, "SENS");
    const ZemfSensorInfo sensor = ZemfChunk::ReadSensorInfo(input);
    if (!sensor.source.starts_with(SourcePrefix))
        throw InvalidScannerFileException("Scanner file not recorded by a " + SourcePrefix + " device");
    ZemfLayout layout;
    layout.version = Enum<ZemfFileVersion>::FromString(sensor.version);
    layout.versionText = sensor.version;
    if (!layout.version.IsValid())
        throw InvalidScannerFileVersionException(
            sensor.version, "Unsupported scanner file (.zm) version: " + sensor.version +
                                "\nLatest supported version is: " + Enum<ZemfFileVersion>::Last().ToString() +
                                "\n");
    layout.debug = OptionMap::IsDebug();
    if (layout.debug)
        Log::Stream(Log::debug, ReaderTag)
            << "******************** zm Scan (ZEMF v." << sensor.version << ") ********************";

    const ZemfJsonForm meta = ZemfChunk::ReadJsonForm("META", input);
    meta.checksums.Verify();
    Json::Value root = ParseJsonText(meta.json);
    scan.MetaData = root["Measuring"]["MetaData"];
    if (layout.debug)
        LogMetaDataSummary(scan.MetaData);
    if (layout.version.Value() == ZemfFileVersion::V0_2_0_0 && root["Measuring"]["RawData"].isObject())
        scan.MetaData["RawData"] = root["Measuring"]["RawData"];
    scan.AssemblyList = root["Hardware"]["AssemblyList"];
    Json::Value& settings = root["UserSettings"];
    scan.userSettings.application = settings["Application"];
    scan.userSettings.information = settings["Information"];
    Json::Value& markers = settings["Markers"];
    scan.userSettings.markers.annotations.FromJson(markers["Annotations"]);
    scan.userSettings.markers.distances.FromJson(markers["Distances"]);
    scan.userSettings.markers.drillholes.FromJson(markers["Drillholes"]);
    scan.userSettings.markers.depthCalibration = markers["DepthCalibration"];

    Json::Value& rawAttributes = scan.MetaData["RawData"]["Attributes"];
    scan.sampleTime = rawAttributes["SampleTimeActual"].asFloat();
    scan.sampleDistance = rawAttributes["SampleDistance"].asFloat();
    scan.trackDistance = rawAttributes["TrackDistance"].asFloat();
    scan.permittivity = scan.userSettings.application["Processing"]["Permittivity"].asFloat();

    scan.descriptionChecksumInFile = scan.descriptionChecksumCalculated = 0;
    scan.dataChecksumInFile = scan.dataChecksumCalculated = 0;
    const ZemfJsonForm description = ZemfChunk::ReadJsonForm("IDSC", input);
    StoreAndVerify(description.checksums, scan.descriptionChecksumInFile, scan.descriptionChecksumCalculated);
    const ZemfDataForm data = ZemfChunk::ReadDataForm(input, headerOnly);
    StoreAndVerify(data.checksums, scan.dataChecksumInFile, scan.dataChecksumCalculated);
    layout.payloadBase = static_cast<std::int64_t>(data.payloadBase);

    layout.description = ParseJsonText(description.json);
    const Json::Value& parts = layout.description;
    const std::int64_t base = layout.payloadBase;
    ReadPreviewFromStream(scan, input, At(base, parts["Image32X32Start"]), Integer(parts["Image32X32Size"]),
                          32);
    ReadPreviewFromStream(scan, input, At(base, parts["Image96X96Start"]), Integer(parts["Image96X96Size"]),
                          96);
    ReadProductionData(scan, input, At(base, parts["SPIProductionDataDumpStart"]),
                       Integer(parts["SPIProductionDataDumpSize"]));

    const std::string kindText = layout.version.Value() == ZemfFileVersion::V0_1_0_2
                                     ? parts["Filetype"].asString()
                                     : scan.MetaData["Attributes"]["MeasuringSubType"].asString();
    scan.scanKind = ScanKindFromSubType(kindText);
    return layout;
}

// The sweeps the data description lists for the scan's kind.
void ReadZemfSweeps(Scan& scan, const ZemfLayout& layout, ZemfInput& input, bool limitAScans) {
    const Json::Value& parts = layout.description;
    const std::int64_t base = layout.payloadBase;
    if (scan.scanKind == QuickScan) {
        const ZemfRecordFormat& format = ZemfRecordFormat::Select(layout.version.Value(), scan.scanKind);
        ReadZemfSweep(scan, format, input, At(base, parts["QuickScanRecordingStart"]),
                      Integer(parts["QuickScanRecordingLength"]), scan.xSweeps, false,
                      limitAScans ? QuickScanRecordCap : NoRecordCap, Sweep::X, 0);
        return;
    }
    if (!IsImageScan(scan.scanKind))
        throw InvalidScannerFileException("Unknown scan type");
    const ZemfRecordFormat& format = ZemfRecordFormat::Select(layout.version.Value(), scan.scanKind);
    const Json::Value& startsX = parts["ImageScanStartsX"];
    const Json::Value& lengthsX = parts["ImageScanLengthsX"];
    const Json::Value& startsY = parts["ImageScanStartsY"];
    const Json::Value& lengthsY = parts["ImageScanLengthsY"];
    if (!startsX.isArray() || !lengthsX.isArray() || !startsY.isArray() || !lengthsY.isArray())
        throw InvalidScannerFileException("Unknown data description in JSON");
    const bool small = scan.scanKind == ImageScan4x4;
    const std::size_t grid = small ? 4 : 8;
    const std::size_t cap = !limitAScans ? NoRecordCap
                            : small      ? ImageScan4x4RecordCap
                                         : ImageScan8x8RecordCap;
    const std::size_t countX = std::min<std::size_t>(grid, startsX.size());
    const std::size_t countY = std::min<std::size_t>(grid, startsY.size());
    if (layout.debug)
        CheckImageStructure(static_cast<std::uint64_t>(base), format.size,
                            {{Sweep::X, {startsX, lengthsX, parts["ImageScanNumSamplesX"], countX}},
                             {Sweep::Y, {startsY, lengthsY, parts["ImageScanNumSamplesY"], countY}}});
    Progress::Parts sweeps(countX + countY);
    const auto readAxis = [&](int axis, const Json::Value& starts, const Json::Value& lengths,
                              std::size_t count) {
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            ReadZemfSweep(scan, format, input, At(base, starts[i]), Integer(lengths[i]), scan.GetSweeps(axis),
                          true, cap, axis, i);
            sweeps.Done();
        }
    };
    readAxis(Sweep::X, startsX, lengthsX, countX);
    readAxis(Sweep::Y, startsY, lengthsY, countY);
}
} // namespace

// A member of the unsummed metadata form may hold a value of another kind
// than the reader takes from it: the file is refused as damaged, naming what
// the JSON library found.
void Scan::ReadZemf(bool limitAScans, bool headerOnly) try {
    RegisterZemfVersions();
    RegisterFpgaVersions();
    RegisterDataStates();

    FileDescriptor file = OpenScanInput(filePath);
    struct stat state {};
    if (::fstat(file.Get(), &state) != 0)
        throw Exception("Cannot read \"" + filePath + "\": " + std::strerror(errno));
    // The stream reads the descriptor checked above and closes it.
    __gnu_cxx::stdio_filebuf<char> buffer(file.Release(), std::ios::in | std::ios::binary);
    std::istream stream(&buffer);
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    ZemfInput input(stream, static_cast<std::uint64_t>(state.st_size));

    const ZemfLayout layout = ReadZemfMetaData(*this, input, headerOnly);
    if (!headerOnly)
        ReadZemfSweeps(*this, layout, input, limitAScans);

    if (layout.version.Value() == ZemfFileVersion::V0_1_0_2) {
        SetDefaultMetaData(*this);
    } else {
        UpdateSweepMetaData();
        MigrateUserSettings();
    }
    ReadEMSensorSettings(userSettings.application, emViewSettings);
    MetaData["MeasurementSource"]["Attributes"]["VersionNumbers"]["ZM_FileVersion"] = layout.versionText;

    xSweeps.CheckConsistency();
    ySweeps.CheckConsistency();
    UpdateMeasuringSubType();
    UpdateStartPoint();
} catch (const Json::Exception& e) {
    throw InvalidScannerFileException(std::string("Scanner file holds a value of the wrong kind: ") +
                                      e.what());
}

namespace {
// Files of this kind begin with this text.
[[maybe_unused]] const bool readerAdded =
    (AddScanReader("ZEMF", [](Scan& scan, bool limitAScans,
                              bool headerOnly) { scan.ReadZemf(limitAScans, headerOnly); }),
     true);
} // namespace

} // namespace HDF

// Named in the library's link options, so that every program linking the
// library holds this file and its reader is in the table.
extern "C" void kd_zemf_reader() {}
