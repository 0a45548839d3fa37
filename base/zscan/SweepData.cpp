/*
 * Moves sweeps between HDF5 axis groups and Sweep objects, in both directions. For reading,
 * SweepListBytes first walks the axis and totals the declared sizes, and ReadSweepList then walks
 * it again to fill the list; both go through OpenTracks and RecordCount, so they apply the same
 * caps. ReadSweep reads the state and sensor records at once but hands the tracks to a
 * StoredDataBatch, which fills them later. H5 failures of sensor records are logged and cost only
 * those records, while a bad sweep name or a missing track ends the read. Writing goes from list
 * to sweep to B-scan.
 */
#include "base/zscan/SweepData.h"

#include "base/scan/Channels.h"
#include "base/scan/ScanFileLimits.h"
#include "base/scan/StoredData.h"
#include "base/scan/SweepList.h"
#include "base/zscan/FileTypes.h"
#include "base/zscan/H5Log.h"
#include "common/Log.h"
#include "common/OptionMap.h"
#include "common/Progress.h"

#include <H5Cpp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace HDF {
namespace {
constexpr int DeflateLevel = 6;
// An axis group without sweeps stands for one sweep of one zero A-scan of this
// many samples per track channel.
constexpr std::size_t PlaceholderSamples = 200;

// With count 4, "4" gives 4, while "0", "5", "3a", "+1" and the empty name throw. ReadSweepList
// uses number - 1 as an index, so the lower bound also keeps that subtraction from wrapping.
std::size_t ParseSweepNumber(const std::string& name, std::size_t count) {
    std::size_t number = 0;
    const char* const end = name.data() + name.size();
    const auto [last, error] = std::from_chars(name.data(), end, number);
    if (error != std::errc() || last != end || name.empty() || number < 1 || number > count)
        throw H5::GroupIException("ReadSweepList", "sweep group \"" + name +
                                                       "\" is not a sweep number from 1 to " +
                                                       std::to_string(count));
    return number;
}

// The number of records of a one-dimensional dataset of records of type,
// checked against maxCount and the stored record layout before anything is
// allocated.
std::uint64_t RecordCount(const H5::DataSet& dataset, const H5::CompType& type, std::uint64_t maxCount) {
    const H5::DataSpace space = dataset.getSpace();
    // getSimpleExtentDims writes one value per dimension, so a dataset of rank 2 would write past
    // the single count below.
    if (space.getSimpleExtentNdims() != 1)
        throw H5::DataSetIException("ReadRecords", "records are not one-dimensional");
    hsize_t count = 0;
    space.getSimpleExtentDims(&count);
    Limits::Check(dataset.getObjName(), "records", count, maxCount);
    Limits::CheckStorage(dataset);
    CheckRecordType(dataset, type.getSize());
    return count;
}

template <typename Record>
std::vector<Record> ReadRecords(const H5::DataSet& dataset, const H5::CompType& type,
                                std::uint64_t maxCount) {
    std::vector<Record> records(RecordCount(dataset, type, maxCount));
    // An empty dataset passes the checks and gives an empty vector without a read.
    if (!records.empty())
        ReadStoredData(dataset, type, records.data(), dataset.getSpace());
    return records;
}

// A sweep's track datasets, in track order, each opened once for both what
// the budget and what the reader need of it: the samples they hold and the
// sensor records they allow, which may exceed their A-scans by a margin only.
// Each shape is checked against its cap.
struct Tracks {
    // In the order of TrackOrder; ReadSweep pairs the two by index.
    std::vector<H5::DataSet> datasets;
    // The sum over the tracks, counted without an A-scan limit.
    std::uint64_t samples = 0;
    // The A-scans of the longest track plus Limits::ExtraSensorRecords, so just that margin when
    // the tracks are all empty.
    std::uint64_t maxSensorRecords = 0;
};

Tracks OpenTracks(const H5::Group& group) {
    Tracks tracks;
    tracks.datasets.reserve(TrackOrder.size());
    std::uint64_t aScans = 0;
    for (const int key : TrackOrder) {
        // openDataSet throws for a missing dataset, so a sweep group must hold each track of
        // TrackOrder, even if empty.
        const H5::DataSet& dataset = tracks.datasets.emplace_back(group.openDataSet(ChannelName(key)));
        const std::uint64_t samples = BScan::DatasetSamples(dataset, BScan::NoLimit);
        if (samples == 0)
            continue;
        tracks.samples += samples;
        hsize_t dims[2] = {0, 0};
        dataset.getSpace().getSimpleExtentDims(dims);
        // The second dimension counts the A-scans: a dataset of 500 by 1000 adds 500000 samples
        // above and raises aScans to at least 1000.
        aScans = std::max<std::uint64_t>(aScans, dims[1]);
    }
    tracks.maxSensorRecords = aScans + Limits::ExtraSensorRecords;
    return tracks;
}

// The bytes of a sensor record dataset; one the reader would skip counts 0.
std::uint64_t RecordBytes(const H5::Group& group, const std::string& name, const H5::CompType& type,
                          std::uint64_t maxCount) {
    try {
        // These are the checks ReadRecords makes, so a dataset counts here only if the reader
        // would accept its shape. Only an H5::Exception turns into 0, as in the catch blocks of
        // ReadTemperatures and ReadEMRecords; other exceptions reach the caller.
        return RecordCount(group.openDataSet(name), type, maxCount) * type.getSize();
    } catch (const H5::Exception&) {
        return 0;
    }
}

// The oldest format keeps the sweep direction in a one-record "Properties".
std::string ReadOldestDirection(const H5::Group& group) {
    const H5::CompType type = CreateSweepPropertiesType();
    std::vector<char> record(type.getSize() + 1);
    ReadFirstRecord(group.openDataSet("Properties"), type, record.data());
    // The direction takes the first SweepDirectionBytes bytes of the record. A text that fills
    // them has no NUL, and the search then stops at end.
    const auto end = record.begin() + SweepDirectionBytes;
    return std::string(record.begin(), std::find(record.begin(), end, '\0'));
}

// Looks in three places: the "Properties" dataset if there is no entry, then "ScanDirection" in
// the entry itself, then the one nested in the entry's "Properties".
std::string DirectionText(const H5::Group& group, const Json::Value& entry) {
    if (entry.isNull())
        return ReadOldestDirection(group);
    if (entry["ScanDirection"].isString())
        return entry["ScanDirection"].asString();
    // A missing member is null here and null converts to the empty text, so a sweep without a
    // direction counts as not reversed.
    return entry["Properties"]["ScanDirection"].asString();
}

void ReadTemperatures(const H5::Group& group, std::uint64_t maxCount, Sweep& sweep) {
    try {
        sweep.temperatures =
            ReadRecords<SensorTemp>(group.openDataSet("SensorTemp"), CreateSensorTempType(), maxCount);
        // A running mean: 20, 22 and 27 give 20, then (22 + 20 * 1) / 2 = 21, then (27 + 21 * 2) /
        // 3 = 23. A dataset without records leaves 0.
        double mean = 0.0;
        for (std::size_t i = 0; i < sweep.temperatures.size(); ++i)
            mean = (sweep.temperatures[i].Temp_Delay + mean * static_cast<double>(i)) /
                   static_cast<double>(i + 1);
        sweep.meanDelayTemperature = mean;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        sweep.temperatures.clear();
        // NaN tells a failed read from the 0 of an empty dataset.
        sweep.meanDelayTemperature = std::nan("");
    }
}

void ReadEMRecords(const H5::Group& group, std::uint64_t maxCount, Sweep& sweep) {
    try {
        sweep.emRecords =
            ReadRecords<SensorEM>(group.openDataSet("SensorEM"), CreateSensorEMType(), maxCount);
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        // A failed read throws before the assignment above, so this drops whatever the sweep held
        // earlier.
        sweep.emRecords.clear();
    }
}

template <typename Record>
void WriteRecords(H5::Group& group, const std::string& name, const std::vector<Record>& records,
                  const H5::CompType& type) {
    // The same type serves as the file type and the memory type, so it must describe the layout of
    // Record exactly: the vector's memory is passed as it is.
    const hsize_t count = records.size();
    H5::DataSet dataset = group.createDataSet(name, type, H5::DataSpace(1, &count));
    dataset.write(records.data(), type);
}

// The state and, when present, the diagnostics of the sweep's entry. A failure
// of either leaves the state "unknown"; the rest of the sweep is read anyway.
void ReadSweepState(const Json::Value& entry, Sweep& sweep) {
    try {
        // "HDF::DataState" wins when both keys are there.
        const Json::Value& state =
            entry["HDF::DataState"].isNull() ? entry["DataState"] : entry["HDF::DataState"];
        sweep.dataState = Enum<DataState>::FromString(state.asString()).Value();
        if (entry.isMember("DiagnInfo"))
            ReadDiagnInfoJson(entry["DiagnInfo"], sweep.diagnostics, true);
    } catch (const std::exception& error) {
        Log::LogException(error);
        sweep.dataState = DataState::unknown;
    }
}

bool HasMeasuredTrack(const Sweep& sweep) {
    // A track whose A-scans are all invalid counts as not measured, just like an absent or empty
    // one.
    const auto first = sweep.channels.find(8); // TX1RX1
    return first != sweep.channels.end() && !first->second.aScans.empty() &&
           first->second.validAScanCount > 0;
}
} // namespace

void ReadSweepList(const H5::Group& axis, SweepList& list, std::size_t count, std::size_t limit,
                   Json::Value& entry, Progress::Parts& parts) {
    // Sized before the batch starts and not again, since the batch fills the B-scans of these
    // sweeps after ReadSweep has returned.
    list.Resize(count);
    const hsize_t objects = axis.getNumObjs();
    if (objects == 0) {
        // list[0] exists only for a count of at least 1. With count 4 just the first sweep gets
        // the placeholder.
        if (count != 0)
            for (const int key : TrackOrder)
                list[0].GetBScan(key).AddAScan(PlaceholderSamples, false);
        return;
    }
    // The B-scans are decoded together, on the worker threads.
    StoredDataBatch::Read([&](StoredDataBatch& batch) {
        for (hsize_t i = 0; i < objects; ++i) {
            const std::string name = axis.getObjnameByIdx(i);
            const std::size_t number = ParseSweepNumber(name, count);
            // The number in the name picks the slot, so the order in which HDF5 lists the groups
            // does not matter, and a number that is absent leaves its slot as Resize made it. The
            // non-const entry[name] adds a null member when the metadata lacks the sweep, and
            // ReadSweep takes null as the oldest format.
            ReadSweep(axis.openGroup(name), list[number - 1], limit, entry[name], parts, batch);
        }
    });
}

// Must agree with the one parts.Done() per track in ReadSweep. It is 0 for an axis that gets the
// placeholder, which reports no parts.
std::size_t SweepListBScans(const H5::Group& axis) { return axis.getNumObjs() * TrackOrder.size(); }

std::uint64_t SweepListBytes(const H5::Group& axis, std::size_t count) {
    std::uint64_t bytes = 0;
    const hsize_t objects = axis.getNumObjs();
    for (hsize_t i = 0; i < objects; ++i) {
        const std::string name = axis.getObjnameByIdx(i);
        // Called only for its exception: a bad name is refused here, before ReadSweepList fills
        // anything.
        ParseSweepNumber(name, count);
        const H5::Group group = axis.openGroup(name);
        const Tracks tracks = OpenTracks(group);
        // Samples are held as 16-bit integers, so 500000 of them count as 1000000 bytes.
        bytes += tracks.samples * sizeof(std::int16_t);
        bytes += RecordBytes(group, "SensorTemp", CreateSensorTempType(), tracks.maxSensorRecords);
        bytes += RecordBytes(group, "SensorEM", CreateSensorEMType(), tracks.maxSensorRecords);
    }
    return bytes;
}

void ReadSweep(const H5::Group& group, Sweep& sweep, std::size_t limit, const Json::Value& entry,
               Progress::Parts& parts, StoredDataBatch& batch) {
    const std::string direction = DirectionText(group, entry);
    // Only this exact text sets the flag; other texts, the empty one included, clear it.
    sweep.reversed = direction == "Right-Left";
    ReadSweepState(entry, sweep);
    if (OptionMap::IsDebug()) {
        Log::Stream(Log::debug, "ZEMF reader") << "ScanDirection : " << direction;
        Log::Stream(Log::debug, "ZEMF reader")
            << "DataState     : " << Enum<DataState>::ToString(sweep.dataState);
    }
    // Opened before the sensor records are read, because the length of the tracks sets how many
    // records are allowed.
    const Tracks tracks = OpenTracks(group);
    ReadTemperatures(group, tracks.maxSensorRecords, sweep);
    ReadEMRecords(group, tracks.maxSensorRecords, sweep);
    for (std::size_t track = 0; track < TrackOrder.size(); ++track) {
        sweep.GetBScan(TrackOrder[track]).ReadDataset(tracks.datasets[track], limit, batch);
        parts.Done();
    }
}

void WriteSweepList(H5::Group& parent, const std::string& axisName, const SweepList& list) {
    if (list.empty())
        return;
    // A list whose sweeps are all unmeasured still creates the group, and ReadSweepList turns such
    // an empty group into a placeholder sweep.
    H5::Group axis = parent.createGroup(axisName);
    // Skipped sweeps do not shift the names of later ones: if the second of four is unmeasured,
    // groups 1, 3 and 4 are written.
    for (std::size_t p = 0; p < list.size(); ++p)
        if (HasMeasuredTrack(list[p]))
            WriteSweep(axis, SweepGroupName(p), list[p]);
}

void WriteSweep(H5::Group& parent, const std::string& name, const Sweep& sweep) {
    H5::Group group = parent.createGroup(name);
    if (!sweep.control.aScans.empty())
        WriteBScan(group, "CTRL", sweep.control);
    if (!sweep.temperatures.empty())
        WriteRecords(group, "SensorTemp", sweep.temperatures, CreateSensorTempType());
    if (!sweep.emRecords.empty())
        WriteRecords(group, "SensorEM", sweep.emRecords, CreateSensorEMType());
    for (const auto& [key, bscan] : sweep.channels) {
        const std::string channel = ChannelName(key);
        // WriteBScan throws for a B-scan without A-scans, so such a channel is dropped here with a
        // warning instead of ending the whole write.
        if (channel.empty() || bscan.aScans.empty()) {
            Log::Stream(Log::warning, "H5")
                << "sweep " << name << ": channel " << key << " without A-scans left out";
            continue;
        }
        WriteBScan(group, channel, bscan);
    }
}

void WriteBScan(H5::Group& group, const std::string& name, const BScan& bscan) {
    // Both no A-scans and a first A-scan of length 0 give 0, so the one check below covers the two
    // cases.
    const std::size_t samples = bscan.aScans.empty() ? 0 : bscan.aScans.front().size();
    const std::size_t count = bscan.aScans.size();
    if (samples == 0)
        throw H5::DataSetIException("WriteBScan", "B-scan \"" + name + "\" has no samples");
    // Sample-major: element [s][a] is sample s of A-scan a.
    std::vector<std::int16_t> block(static_cast<std::uint64_t>(samples) * count);
    // Turns A-scans lying one after the other into rows of equal sample index: with 3 A-scans,
    // sample 2 of A-scan 1 lands at 2 * 3 + 1 = 7.
    for (std::size_t a = 0; a < count; ++a) {
        const AScan& aScan = bscan.aScans[a];
        if (aScan.size() != samples)
            throw H5::DataSetIException("WriteBScan", "A-scans of B-scan \"" + name + "\" differ in length");
        for (std::size_t s = 0; s < samples; ++s)
            block[s * count + a] = aScan[s];
    }
    const hsize_t dims[2] = {samples, count};
    H5::DSetCreatPropList creation;
    // Deflate needs a chunked layout, and HDF5 refuses chunk dimensions of 0; the check of samples
    // above has already ruled those out.
    creation.setChunk(2, dims);
    creation.setDeflate(DeflateLevel);
    // The file holds little-endian values on any machine; HDF5 converts from the native order
    // during the write.
    H5::DataSet dataset =
        group.createDataSet(name, H5::PredType::STD_I16LE, H5::DataSpace(2, dims), creation);
    dataset.write(block.data(), H5::PredType::NATIVE_INT16);
}

} // namespace HDF
