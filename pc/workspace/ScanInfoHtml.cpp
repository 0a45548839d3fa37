/*
 * Builds an HTML page in a string stream from a scan's metadata and sweep diagnostics. Small
 * helpers turn JSON values into escaped text or unsigned numbers, and section writers append table
 * rows to the stream in page order. The format version decides whether the sweep summary and the
 * table of single sweeps appear. A metadata value of the wrong type throws out of the helpers, and
 * the partly written page is then dropped with the stream.
 */
#include "pc/workspace/ScanInfoHtml.h"

#include "base/scan/Scan.h"
#include "base/scan/SweepLabel.h"
#include "common/Enum.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

const char* const PageBackground = "#FFFFFF";
const char* const PageText = "#000000";
// Each text stands out from its background by at least 4.5 : 1.
const char* const GoodBackground = "#006600";
const char* const GoodText = "#00FF00";
const char* const BadBackground = "#990000";
const char* const BadText = "#FFBB00";
// Full-width rows span this many columns, while the others use one cell plus a literal span of 2
// or a span of 3, so a change here must be carried into those rows as well.
constexpr int SweepColumns = 3;

// Works in a single pass, so the ampersand of an inserted entity is not escaped again. Bytes of
// multi-byte UTF-8 characters pass unchanged, because none of them equals one of the five ASCII
// characters replaced. The text A<B grows from 3 bytes to 6.
std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Missing and null read as empty; a number, array or object is an error.
std::string Text(const Json::Value& value) {
    if (value.isNull())
        return {};
    if (value.isString())
        return Escape(value.asString());
    if (value.isBool())
        return value.asBool() ? "true" : "false";
    throw std::runtime_error("metadata value is not a text");
}

// Missing reads as 0; a negative number, a text, an array or an object is an error.
std::uint64_t Unsigned(const Json::Value& value) {
    if (value.isNull())
        return 0;
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.isUInt64())
        return value.asUInt64();
    // JsonCpp already accepts whole doubles in range as UInt64, so this branch serves fractions:
    // 2.7 becomes 2. The maximum rounds up to 2^64 as a double, hence the strict comparison, which
    // keeps the cast defined. A value of -3 fails the first test and ends in the throw.
    if (value.isDouble() && value.asDouble() >= 0.0 &&
        value.asDouble() < static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
        return static_cast<std::uint64_t>(std::trunc(value.asDouble()));
    throw std::runtime_error("metadata value is not an unsigned number");
}

struct Colours {
    const char* background;
    const char* text;
};
Colours Judge(bool good) {
    return good ? Colours{GoodBackground, GoodText} : Colours{BadBackground, BadText};
}

// Writes both arguments as they stand, so text from the file must be escaped before it gets here.
void Row(std::ostream& out, const char* name, const std::string& value) {
    out << "<tr><td>" << name << "</td><td>" << value << "</td></tr>";
}

// Two zero checksums leave no rows at all. A zero on one side only counts as a mismatch: 0 in the
// file and 0x1f calculated give two rows, both in the bad colours.
void ChecksumRows(std::ostream& out, const char* name, std::uint32_t inFile, std::uint32_t calculated) {
    if (inFile == 0 && calculated == 0)
        return;
    // One verdict colours both rows. The hex setting stays on a stream until changed, so each row
    // switches back to decimal; otherwise a later count of 26 would print as 1a.
    const Colours colours = Judge(inFile == calculated);
    for (const auto& [suffix, value] : {std::pair{" file", inFile}, std::pair{" calc", calculated}})
        out << "<tr><td>" << name << suffix << "</td><td bgcolor='" << colours.background << "'><font color='"
            << colours.text << "'>"
            << "0x" << std::hex << value << std::dec << "</td></tr>";
}

void SourceBlock(std::ostream& out, const Json::Value& metaData) {
    // Indexing a const Json::Value with a missing key yields null and inserts nothing, so a file
    // without these sections gives empty texts and 0 channels instead of an error.
    const Json::Value& attributes = metaData["MeasurementSource"]["Attributes"];
    out << "<tr><td colspan='2'></td></tr>"
        << "<tr><td colspan='2'><h5>"
        << "Source (.zm)"
        << "</h5></td></tr>";
    Row(out, "Name", Text(attributes["SourceName"]));
    Row(out, "Manufacturer", Text(attributes["Manufacturer"]));
    Row(out, "Serial No.", Text(attributes["SerialNum"]));
    Row(out, "Channels", std::to_string(Unsigned(attributes["UsedChannels"])));
    out << "<tr><td colspan='2'></td></tr>"
        << "<tr><td colspan='2'>"
        << "Version numbers:"
        << "</td></tr>";
    Row(out, "HW_Version", Text(attributes["HW_Version"]));
    Row(out, "SW_Version", Text(attributes["SW_Version"]));
    const Json::Value& numbers = attributes["VersionNumbers"];
    if (numbers.isNull())
        return;
    std::vector<std::string> names = numbers.getMemberNames();
    // Sorts by bytes, not by number: a name ending in 10 comes before the same name ending in 2.
    std::sort(names.begin(), names.end());
    // The keys come from the file too and are escaped like the values. The temporary string lives
    // until the call ends, which keeps its c_str pointer valid.
    for (const std::string& name : names)
        Row(out, Escape(name).c_str(), Text(numbers[name]));
}

// Counts over both axes: a sweep is filled when it has at least one sample, so 10 X and 8 Y sweeps
// with one of them empty show 17 / 18. Only corrupt sweeps decide the colour; an empty one alone
// does not turn the error cell red.
void SweepSummary(std::ostream& out, const HDF::Scan& scan) {
    std::size_t filled = 0;
    std::size_t errors = 0;
    std::size_t total = 0;
    for (const int axis : {Sweep::X, Sweep::Y}) {
        const SweepList& sweeps = scan.GetSweeps(axis);
        for (std::size_t i = 0; i < sweeps.size(); ++i) {
            filled += sweeps[i].GetSampleCount() != 0 ? 1 : 0;
            errors += scan.IsSweepCorrupt(axis, i) ? 1 : 0;
            ++total;
        }
    }
    const Colours colours = Judge(errors == 0);
    out << "<tr><td colspan='2'></td></tr>"
        << "<tr><td><b>"
        << "Sweeps:"
        << "</b></td><td>" << filled << " / " << total << "</td></tr>"
        << "<tr><td>"
        << "Errors:"
        << "</td><td bgcolor='" << colours.background << "'><font color='" << colours.text << "'><b>"
        << errors << "</b></font></td></tr>"
        << "<tr><td colspan='2'></td></tr>";
}

// Only sequence 0 with valid indices counts as good. Each further sequence is drawn in the bad
// colours even if its own indices are fine, so a red block may still read "ok". A good sequence
// has a green title but plain page colours for its details.
void SequenceRows(std::ostream& out, std::size_t number, const AScanSequence& sequence) {
    const bool good = number == 0 && sequence.indicesOK;
    const char* const line = good ? GoodText : BadText;
    const Colours title = Judge(good);
    const Colours detail = good ? Colours{PageBackground, PageText} : Colours{BadBackground, BadText};
    out << "<tr bgcolor='" << line << "'><td colspan='" << SweepColumns << "' height=1></td></tr>"
        << "<tr bgcolor='" << title.background << "'><td><font color='" << title.text << "'><b>Sequence "
        << number << "</b></font></td><td colspan='2'><font color='" << title.text << "'>@"
        << sequence.fileOffset << "</font></td></tr>"
        << "<tr bgcolor='" << detail.background << "'><td><font color='" << detail.text
        << "'>A-Scans: </font></td><td colspan='2'><font color='" << detail.text << "'>"
        << sequence.aScanCount << "</font></td></tr>"
        << "<tr bgcolor='" << detail.background << "'><td><font color='" << detail.text
        << "'>Indices:</font></td><td colspan='2'><font color='" << detail.text << "'><b>"
        << (sequence.indicesOK ? "ok" : "invalid") << "</b></font></td></tr>";
}

// The header's colour follows the corrupt flag, while its text is the data state, so the two are
// independent. The sequences below are judged one by one and may differ in colour from the header.
void SweepBlock(std::ostream& out, const HDF::Scan& scan, int axis, std::size_t index) {
    const Sweep& sweep = scan.GetSweep(axis, index);
    const Json::Value& metaData = scan.GetSweepMetaData(axis, index);
    const Colours header = Judge(!scan.IsSweepCorrupt(axis, index));
    out << "<tr><td colspan='" << SweepColumns << "'><hr></td></tr>"
        << "<tr bgcolor='" << header.background << "'><td><font color='" << header.text << "'><b>"
        << SweepLabel(axis, index) << "</b></font></td><td colspan='2'><font color='" << header.text
        << "'><b>" << Enum<HDF::DataState>(sweep.dataState).ToString() << "</b></font></td></tr>";

    // All three values are converted before any is printed, so a wrong type throws even where a
    // placeholder would be shown.
    const std::string start = Text(metaData["StartTime"]);
    const std::uint64_t duration = Unsigned(metaData["Duration"]);
    const std::string unit = Text(metaData["DurationUnit"]);
    // An empty start time replaces the duration too, whatever number was read. The unit follows
    // without a space in both cases: 12 and "s" print as 12s.
    out << "<tr><td>Start/Duration:</td><td colspan='2'>" << (start.empty() ? std::string("--:--:--") : start)
        << " / " << (start.empty() ? std::string("----") : std::to_string(duration)) << unit << "</td></tr>";

    const DiagnInfo& diagnostics = sweep.diagnostics;
    out << "<tr><td>Found sequences:</td><td colspan='2'>" << diagnostics.aScanSequences.size()
        << "</td></tr>"
        << "<tr><td>Expected A-Scans:</td><td colspan='2'>" << diagnostics.expectedAScanCount << "</td></tr>"
        << "<tr><td colspan='3'>Post conv. radar samples:</td></tr>";
    for (const auto& [bScan, count] : diagnostics.postConvRadarSampleCounts)
        out << "<tr><td colspan='3'>B-Scan " << bScan << " : " << count << "</td></tr>";
    out << "<tr><td>Post conv. EM samples:</td><td colspan='2'>" << diagnostics.postConvEMSampleCount
        << "</td></tr>";
    // The position in the list is passed as the number, and SequenceRows relies on the count
    // starting at 0 to recognise the first one.
    for (std::size_t i = 0; i < diagnostics.aScanSequences.size(); ++i)
        SequenceRows(out, i, diagnostics.aScanSequences[i]);
}

const char* const TableHead = "<table width='100%' border='0' cellspacing=0 cellpadding=1><tbody>";

} // namespace

// The first table holds the file, checksum, source and summary rows; the second, with one more
// column, holds the single sweeps.
std::string ScanInfoHtml(const HDF::Scan& scan) {
    const Json::Value& metaData = scan.MetaData;
    // An unregistered version text is invalid (-1), below every registered one.
    const std::int32_t version = Enum<ScanFileVersion>::FromString(scan.versionText).ToInt();

    std::ostringstream out;
    out << "<html><body bgcolor='" << PageBackground << "'><font color='" << PageText << "' size='"
        << "-1"
        << "'>" << TableHead << "<tr><td colspan='2'><h5>"
        << "Scan file"
        << "</h5></td></tr>";
    Row(out, "Scan name", Escape(scan.GetScanName()));
    Row(out, "zscan version", Escape(scan.versionText));
    Row(out, "Recording timestamp", Text(metaData["RawData"]["Properties"]["DateTime"]));
    ChecksumRows(out, "Metadata checksum", scan.descriptionChecksumInFile,
                 scan.descriptionChecksumCalculated);
    ChecksumRows(out, "Data checksum", scan.dataChecksumInFile, scan.dataChecksumCalculated);
    SourceBlock(out, metaData);
    // Relies on the enumerators growing with the format version. An unregistered version therefore
    // gets neither sweep section but still shows names, checksums and source.
    if (version >= static_cast<std::int32_t>(ScanFileVersion::V1_0_3_2))
        SweepSummary(out, scan);
    out << "</tbody></table>";
    if (version >= static_cast<std::int32_t>(ScanFileVersion::V1_0_3_4)) {
        out << TableHead;
        // All X sweeps come before the Y sweeps, and the index restarts at 0 for each axis.
        for (const int axis : {Sweep::X, Sweep::Y})
            for (std::size_t i = 0; i < scan.GetSweeps(axis).size(); ++i)
                SweepBlock(out, scan, axis, i);
        out << "</tbody></table>";
    }
    out << "</body></font></html>";
    return out.str();
}
