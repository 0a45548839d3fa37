/*
 * Reads a text export that holds an image scan, a quick scan or a block of image scans. Read
 * resets the members, loads a candidate knowledge base, and has ParseHeader determine the kind,
 * which selects the skeleton and then ReadImage, ReadQuick or ReadBlock. These parse their section
 * into members and afterwards write the raw record and the tags. ReadBlock runs ReadImage once per
 * image, so header values such as date, serial number and diameter are shared while lines_ starts
 * anew. All parsers draw from one LineReader, so each must stop exactly where the next begins.
 */
#include "rebar/readers/RZReaderSRD.h"

#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/readers/KbfFile.h"
#include "rebar/readers/TextScan.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace MIREL {

namespace {

namespace Image = VKF::ImageScanLayout;
namespace Quick = VKF::QuickScanLayout;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Store;
using Invert = MR50ImageLines::Invert;

constexpr std::size_t kLines = MR50ImageLines::kLines;
constexpr std::int32_t kMaxLineLength = 400;
// Also the size of each quick-scan buffer, so a length within this limit keeps all row writes in
// range.
constexpr std::int32_t kMaxQuickLength = 20000;
constexpr std::uint32_t kMaxImages = 9;
constexpr std::uint32_t kNewerBaseFrom = 20040601; // yyyymmdd
constexpr std::size_t kSerialField = Image::kKnowledgeBase + KB::kSerialNumber;
constexpr std::uint8_t kNoDiameter = 254;
constexpr std::uint32_t kFirstImageSlot = 11;
// The export numbers the grid row by row, the document column by column.
constexpr std::array<std::uint32_t, 9> kGridToSlot{0, 3, 6, 1, 4, 7, 2, 5, 8};
// How a start point maps the exported lines onto the device's line order.
struct StartPointMap {
    std::array<std::size_t, kLines> destination;
    // Swaps the meaning of the direction for inversion: a line is inverted if it runs backwards
    // where this is false, and if it runs forwards where this is true.
    std::array<bool, kLines> sampleFlag;
    std::array<bool, kLines> channelFlag;
    std::uint16_t origin; // tag 265
};
// Indexed by start point minus one; the parser replaces start points outside 1 to 4 by 1 so that
// the index stays in range.
constexpr std::array<StartPointMap, 4> kStartPoints{{
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, 1},
    {{4, 5, 6, 7, 3, 2, 1, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, 4},
    {{7, 6, 5, 4, 0, 1, 2, 3}, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, 2},
    {{3, 2, 1, 0, 7, 6, 5, 4}, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 3},
}};
// The quick record's start-point code for the export's start points 0 to 3.
constexpr std::array<std::uint8_t, 4> kQuickStartCodes{2, 1, 0, 3};
// The cancel protocol is asked every this many quick-scan rows.
constexpr std::uint32_t kCancelRows = 1000;

bool Next(LineReader& reader, std::string& line) { return reader.Next(line); }

bool NextMark(LineReader& reader, char mark) {
    std::string line;
    return reader.Next(line) && IsMarkLine(line, mark);
}

// A key of an indexed line: "scan_length[3] = %d".
std::string IndexedPattern(const char* key, std::size_t index) {
    return std::string(key) + "[" + std::to_string(index) + "] = %d";
}

// The index is part of the pattern, so entries read in a loop must appear in ascending order
// without gaps; a line with another index fails.
bool ReadIndexed(LineReader& reader, const char* key, std::size_t index, std::int32_t& value) {
    std::string line;
    return Next(reader, line) && ScanLine(line, IndexedPattern(key, index), {&value}) == 1;
}

} // namespace

void RZReaderSRD::Reset() {
    serial_.fill(0);
    softwareVersion_ = hardwareVersion_ = idNumber_ = diameter_ = 0;
    temperature_ = 0;
    hour_ = minute_ = second_ = year_ = month_ = day_ = fileType_ = 0;
    std::memcpy(knowledgeBase_.data(), BuiltInKnowledgeBase::Default(), KB::kSize);
    startPoint_ = 1;
    lines_ = MR50ImageLines();
    quickLength_ = 0;
    quickBackwards_ = false;
    quickStartPoint_ = 2;
    // Every channel gets its full size here, since the row loop writes by index and does not grow
    // them.
    for (auto& channel : quickChannels_) {
        channel.assign(kMaxQuickLength, 0);
    }
}

// A missing directory or library is a failure here, while the quick and block versions answer true
// and build nothing.
bool RZReaderSRD::BuildImageScanDirectory(VKF::VKF_Dir* directory) {
    return directory && GetLibrary() && RZDirBuilderImagescan(directory, GetLibrary()).Build();
}

bool RZReaderSRD::BuildQuickScanDirectory(VKF::VKF_Dir* directory) {
    return !directory || !GetLibrary() || RZDirBuilderQuickScan(directory, GetLibrary()).Build();
}

bool RZReaderSRD::BuildBlockScanDirectory(VKF::VKF_Dir* directory) {
    return !directory || !GetLibrary() || RZDirBuilderBlockScan(directory, GetLibrary()).Build();
}

// Starts with the built-in base and replaces it only if a file is found, opens and parses. Whether
// the result is used is decided later by EmbedKnowledgeBase, which compares serial numbers.
void RZReaderSRD::LoadKnowledgeBase(const std::string& path) {
    std::memcpy(knowledgeBase_.data(), BuiltInKnowledgeBase::Default(), KB::kSize);
    if (path.size() <= 4) {
        return;
    }
    const std::filesystem::path file = KbfFile::Find(path);
    std::ifstream stream(file, std::ios::binary);
    // Parsing into a separate buffer keeps a half-read base out of knowledgeBase_.
    std::array<std::uint8_t, KB::kSize> parsed{};
    // A broken file is no error: the scan keeps the built-in base.
    if (!file.empty() && stream && KbfFile::Parse(stream, parsed.data())) {
        knowledgeBase_ = parsed;
    }
}

bool RZReaderSRD::ParseHeader(LineReader& reader) {
    std::string line;
    std::string serial;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    if (!Next(reader, line) || ScanLine(line, "ScannerSeriennummer = %8s", {&serial}) != 1 ||
        !Next(reader, line) || ScanLine(line, "DateiFormat = SRD %u.%u", {&major, &minor}) != 2 ||
        !Next(reader, line)) {
        return false;
    }
    std::memcpy(serial_.data(), serial.data(), std::min<std::size_t>(serial.size(), 8));
    // Both version lines are optional and recognised by two letters; if one is absent, the same
    // line goes on to the next test.
    if (line.rfind("SS", 0) == 0) {
        std::uint32_t a = 0, b = 0, c = 0;
        if (ScanLine(line, "SSWVersion = V%u.%u B%u", {&a, &b, &c}) != 3 || !Next(reader, line)) {
            return false;
        }
        // Packs the three parts as decimal digits: V3.12 B4 becomes 3000 + 120 + 4 = 3124. A part
        // too large for its digits counts as 0, so it cannot spill into its neighbour.
        softwareVersion_ = (a <= 9 ? 1000 * a : 0) + (b <= 99 ? 10 * b : 0) + (c <= 9 ? c : 0);
    }
    if (line.rfind("SH", 0) == 0) {
        if (ScanLine(line, "SHWVersion = %u", {&hardwareVersion_}) != 1 || !Next(reader, line)) {
            return false;
        }
    }
    std::string type;
    std::int32_t fileSize = 0;
    std::int32_t startPage = 0;
    if (ScanLine(line, "ID_Nummer = %u", {&idNumber_}) != 1 || !Next(reader, line) ||
        ScanLine(line, "Eisendicke = %u", {&diameter_}) != 1 || !Next(reader, line) ||
        ScanLine(line, "Temperatur = %d", {&temperature_}) != 1 || !Next(reader, line) ||
        ScanLine(line, "Zeit = %u:%u:%u", {&hour_, &minute_, &second_}) != 3 || !Next(reader, line) ||
        ScanLine(line, "Datum = %u.%u.%u", {&day_, &month_, &year_}) != 3 || !Next(reader, line) ||
        ScanLine(line, "FileType = %12s", {&type}) != 1 || !Next(reader, line) ||
        ScanLine(line, "FileSize = %d", {&fileSize}) != 1 || fileSize <= 0 || !Next(reader, line) ||
        ScanLine(line, "File-Startpage = %d", {&startPage}) != 1 || startPage < 0) {
        return false;
    }
    // An unknown type name gives 0 and rejects the file. The header ends with the start page line,
    // and the section's parser reads the next one itself.
    fileType_ = type == "Imagescan"   ? kImage
                : type == "Quickscan" ? kQuick
                : type == "Blockscan" ? kBlock
                                      : 0;
    return fileType_ != 0;
}

bool RZReaderSRD::ParseImageSection(LineReader& reader) {
    // Each image of a block starts from empty lines.
    lines_ = MR50ImageLines();
    std::string line;
    std::int32_t startPoint = 0;
    if (!Next(reader, line) || ScanLine(line, "scan_startpoint = %d", {&startPoint}) != 1) {
        return false;
    }
    // A start point outside 1 to 4 falls back to 1, whereas a bad length or a direction of zero
    // below rejects the file.
    startPoint_ = static_cast<std::uint8_t>(startPoint >= 1 && startPoint <= 4 ? startPoint : 1);
    for (std::size_t i = 0; i < kLines; ++i) {
        std::int32_t length = 0;
        if (!ReadIndexed(reader, "scan_length", i, length) || length < 0 || length > kMaxLineLength) {
            return false;
        }
        lines_.counts[i] = static_cast<std::uint16_t>(length);
    }
    for (std::size_t i = 0; i < kLines; ++i) {
        std::int32_t direction = 0;
        if (!ReadIndexed(reader, "scan_direction", i, direction) || direction == 0) {
            return false;
        }
        lines_.backwards[i] = direction == -1;
    }
    if (!Next(reader, line)) {
        return false;
    }
    if (line.rfind("xs", 0) == 0) {
        std::array<std::uint32_t, kLines> s{};
        // When all eight switches can be read they replace the directions just parsed, with 1 for
        // backwards. An incomplete line is passed over and the directions stand.
        if (ScanLine(line, "xsensor_switches = %u %u %u %u %u %u %u %u",
                     {&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]}) == 8) {
            for (std::size_t i = 0; i < kLines; ++i) {
                lines_.backwards[i] = s[i] == 1;
            }
        }
        if (!Next(reader, line)) {
            return false;
        }
    }
    if (!IsMarkLine(line, '-')) {
        return false;
    }
    for (std::size_t i = 0; i < kLines; ++i) {
        if (IsReadingCancelled() || !lines_.ReadRows(reader, i, MR50ImageLines::Layout::IndexFirst)) {
            return false;
        }
    }
    return true;
}

bool RZReaderSRD::ParseQuickSection(LineReader& reader) {
    std::string line;
    std::int32_t length = 0;
    std::int32_t direction = 0;
    std::int32_t startPoint = 0;
    if (!NextMark(reader, '-') || !Next(reader, line) || ScanLine(line, "Scanlength = %d", {&length}) != 1 ||
        length < 0 || length > kMaxQuickLength || !Next(reader, line) ||
        ScanLine(line, "Scandirection = %d", {&direction}) != 1 || direction == 0 || !Next(reader, line) ||
        ScanLine(line, "Scan Startpoint = %d", {&startPoint}) != 1 || !NextMark(reader, '=')) {
        return false;
    }
    quickLength_ = static_cast<std::uint32_t>(length);
    quickBackwards_ = direction == -1;
    quickStartPoint_ = static_cast<std::uint8_t>(startPoint >= 0 && startPoint <= 3 ? startPoint : 2);
    // The index expected in a row is row + offset: normally row 0 carries index 1.
    std::uint32_t offset = 1;
    for (std::uint32_t row = 0; row < quickLength_; ++row) {
        if (row > 0 && row % kCancelRows == 0 && IsReadingCancelled()) {
            return false;
        }
        std::array<std::uint16_t, 8> v{};
        if (!Next(reader, line) || ScanLine(line, "%hu\t%hu\t%hu\t%hu\t%hu\t%hu\t%hu\t%hu",
                                            {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]}) != 8) {
            return false;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            // Of the eight columns, the fourth to sixth become the three channels; the first is
            // the row index and the others are only checked for form.
            quickChannels_[c][row] = v[3 + c];
        }
        switch (CheckRowIndex(v[0], std::int64_t{row} + offset, row)) {
        case RowIndex::InOrder:
            break;
        case RowIndex::FirstSkipped:
            // The export starts one index late, so it holds one row fewer. With a length of 100,
            // 99 rows are read and the last, row 98, is expected to carry 98 + 2 = 100.
            --quickLength_;
            offset = 2;
            break;
        case RowIndex::Repeated:
            // The row's own values are discarded in favour of the previous row's, and the row
            // still counts towards the length.
            for (auto& channel : quickChannels_) {
                channel[row] = channel[row - 1];
            }
            break;
        case RowIndex::Broken:
            return false;
        }
    }
    // Mirrors the values, not the order of the rows: 1000 becomes 64535. Zero stays zero, which
    // also leaves the unused tail of the buffers unchanged.
    if (quickBackwards_) {
        for (auto& channel : quickChannels_) {
            for (std::uint16_t& value : channel) {
                value = value == 0 ? 0 : static_cast<std::uint16_t>(65535 - value);
            }
        }
    }
    return true;
}

void RZReaderSRD::EmbedKnowledgeBase(std::uint8_t* data) const {
    // The loaded base is taken only if it bears a serial number and its eight bytes equal the
    // scanner's. The test for a nonzero first byte keeps two blank serial numbers from counting as
    // a match.
    if (knowledgeBase_[KB::kSerialNumber] != 0 &&
        std::memcmp(knowledgeBase_.data() + KB::kSerialNumber, serial_.data(), 8) == 0) {
        std::memcpy(data + Image::kKnowledgeBase, knowledgeBase_.data(), KB::kSize);
        return;
    }
    const std::uint32_t date = year_ * 10000 + month_ * 100 + day_;
    std::memcpy(data + Image::kKnowledgeBase,
                date >= kNewerBaseFrom ? BuiltInKnowledgeBase::Default() : BuiltInKnowledgeBase::Older(),
                KB::kSize);
    // Stamped after the copy, because the copy fills the same field.
    std::memcpy(data + kSerialField, serial_.data(), serial_.size());
}

void RZReaderSRD::FillImageScan(std::uint8_t* data, VKF::VKF_Dir* directory) const {
    data[Image::kFormatFlag] = 1;
    data[Image::kTemperature] = static_cast<std::uint8_t>(temperature_ & 0xFF);
    Store(data, Image::kScanId, static_cast<std::uint16_t>(idNumber_ & 0xFFFF));
    // Has to precede the reading of the diameter count below, which comes out of the embedded
    // base.
    EmbedKnowledgeBase(data);
    Store(data, Image::kSignalScale, 1.5F);
    Store(data, Image::kDepthOffset, 0.0F);
    const StartPointMap& map = kStartPoints[startPoint_ - 1];
    for (std::size_t i = 0; i < kLines; ++i) {
        const bool backwards = lines_.backwards[i];
        const bool channelFlag = map.channelFlag[i];
        const bool sampleFlag = map.sampleFlag[i];
        const std::size_t d = map.destination[i];
        Store(data, Image::kLineLengths + 2 * d, lines_.counts[i]);
        data[Image::kDirections + d] = channelFlag == backwards ? 1 : 0;
        const bool invert = sampleFlag ? !backwards : backwards;
        lines_.CopyLine(data, i, d, channelFlag != backwards, sampleFlag,
                        invert ? Invert::KeepZero : Invert::None);
    }
    const std::uint8_t diameters = data[Image::kKnowledgeBase + KB::kDiameterCount];
    SetDiameterUnused(directory, diameter_ < diameters ? static_cast<std::uint8_t>(diameter_) : kNoDiameter);
    SetSerialText(directory, serial_.data());
    SetTagValue<VKF::XT_OVERLAY>(directory, 0u);
    SetTagValue<VKF::XT_SCANORIGIN>(directory, map.origin);
}

void RZReaderSRD::FillQuickScan(VKF::RDQuickScan& record, VKF::VKF_Dir* directory) const {
    std::uint8_t* data = record.GetBlock();
    data[Image::kFormatFlag] = 2;
    data[Image::kTemperature] = static_cast<std::uint8_t>(temperature_ & 0xFF);
    Store(data, Image::kScanId, static_cast<std::uint16_t>(idNumber_ & 0xFFFF));
    EmbedKnowledgeBase(data);
    Store(data, Image::kSignalScale, 1.5F);
    Store(data, Image::kDepthOffset, 0.0F);
    const std::uint8_t n = data[Image::kKnowledgeBase + KB::kDiameterCount];
    // A header length of 0 is accepted, and then the count is 0 and no trace is copied.
    const std::uint32_t length = quickLength_ >= 1 && quickLength_ <= kMaxQuickLength ? quickLength_ : 0;
    record.SetSampleCount(static_cast<std::uint16_t>(length));
    for (std::size_t c = 0; c < quickChannels_.size() && length > 0; ++c) {
        std::copy_n(quickChannels_[c].begin(), length, record.GetTrace(c));
    }
    std::uint8_t* header = record.GetTraceHeader();
    header[Quick::kStartPoint] = kQuickStartCodes[quickStartPoint_];
    header[Quick::kDirection] = quickBackwards_ ? 1 : 0;
    // This value counts from one: with nine diameters, index 3 gives 4 and an index out of range
    // gives the middle one, 9 / 2 + 1 = 5. With fewer than two diameters, an index out of range
    // gives 3.
    const std::uint8_t detected = diameter_ < n ? static_cast<std::uint8_t>(diameter_ + 1)
                                  : n >= 2      ? static_cast<std::uint8_t>(n / 2 + 1)
                                                : 3;
    header[Quick::kDetectedDiameter] = detected;
    // Each row adds 1.5 to the length, so 1001 rows give 1501 after the fraction is cut.
    SetTagValue<VKF::XT_SCANLENGTH>(directory, static_cast<std::uint32_t>(length * 1.5));
    // The tag counts from zero, so it is one less than the header value.
    SetDiameterUnused(directory, detected < kNoDiameter ? static_cast<std::uint8_t>(detected - 1)
                                 : n < 2                ? 2
                                                        : static_cast<std::uint8_t>(n / 2));
    SetSerialText(directory, serial_.data());
    SetTagValue<VKF::XT_OVERLAY>(directory, 0u);
    SetTagValue<VKF::XT_SCANDIRECTION>(directory, static_cast<std::uint16_t>(quickBackwards_ ? 2 : 1));
}

void RZReaderSRD::SetDate(VKF::VKF_Dir* directory) const {
    SetDateTime(directory, static_cast<int>(year_), static_cast<int>(month_), static_cast<int>(day_),
                static_cast<int>(hour_), static_cast<int>(minute_), static_cast<int>(second_));
}

bool RZReaderSRD::ReadImage(LineReader& reader, VKF::VKF_Dir* directory) {
    if (!ParseImageSection(reader)) {
        return false;
    }
    // The record comes from the skeleton, so the directory must have been built before; a missing
    // record or one of another type fails.
    auto* rawData = FindTag<VKF::XT_RAWDATA>(directory);
    auto* record = rawData ? dynamic_cast<VKF::RDImageScan*>(rawData->GetRecord(0)) : nullptr;
    if (!record) {
        return false;
    }
    FillImageScan(record->GetBlock(), directory);
    SetDate(directory);
    return true;
}

bool RZReaderSRD::ReadQuick(LineReader& reader) {
    if (!ParseQuickSection(reader)) {
        return false;
    }
    auto* rawData = FindTag<VKF::XT_RAWDATA>(Root());
    VKF::ARAWDATA* raw = rawData ? rawData->GetRecord(0) : nullptr;
    auto* record = dynamic_cast<VKF::RDQuickScan*>(raw);
    // A record of another type fails, but no record at all is accepted, in line with
    // BuildQuickScanDirectory answering true when it builds nothing.
    if (raw && !record) {
        return false;
    }
    if (record) {
        FillQuickScan(*record, Root());
    }
    SetDate(Root());
    return true;
}

bool RZReaderSRD::ReadBlock(LineReader& reader, const std::string& path) {
    std::string line;
    std::uint16_t images = 0;
    if (!NextMark(reader, '-') || !Next(reader, line) ||
        ScanLine(line, "Images in Blockscan = %hu", {&images}) != 1 || images > kMaxImages) {
        return false;
    }
    std::array<std::int32_t, kMaxImages> positions{};
    std::array<bool, kMaxImages + 1> taken{};
    std::uint32_t distinct = 0;
    for (std::size_t i = 0; i < kMaxImages; ++i) {
        if (!ReadIndexed(reader, "Imagepositions", i, positions[i])) {
            return false;
        }
        const std::int32_t p = positions[i];
        const bool onGrid = p >= 1 && p <= static_cast<std::int32_t>(kMaxImages);
        // Every image needs a place of its own on the grid.
        if ((i < images && !onGrid) || (onGrid && taken[static_cast<std::size_t>(p)])) {
            return false;
        }
        if (onGrid) {
            taken[static_cast<std::size_t>(p)] = true;
            ++distinct;
        }
    }
    // The entries past the images must be off the grid: two images at 5, 2, 0, ... pass, while 5,
    // 2, 7, 0, ... give three places and fail.
    if (distinct != images) {
        return false;
    }
    for (std::size_t i = 0; i < kMaxImages; ++i) {
        std::int32_t page = 0;
        if (!ReadIndexed(reader, "ImageMemoryPage", i, page)) {
            return false;
        }
    }
    if (!NextMark(reader, '=')) {
        return false;
    }
    SetTagText<VKF::XT_DOCUMENTNAME>(Root(), path);
    SetSerialText(Root(), serial_.data());
    SetDate(Root());
    for (std::size_t m = 0; m < images; ++m) {
        VKF::VKF_DirChain image = VKF::MakeDirChain();
        if (!BuildImageScanDirectory(image.get()) || IsReadingCancelled() ||
            !ReadImage(reader, image.get())) {
            return false;
        }
        SetTagText<VKF::XT_DOCUMENTNAME>(image.get(), path + " / Subscan");
        // Position 2, the second place of the first row, maps to 3 and so to slot 14.
        const std::uint32_t slot = kFirstImageSlot + kGridToSlot[static_cast<std::size_t>(positions[m] - 1)];
        // The separator stands between images and is not demanded after the last. The directory is
        // handed over here, so its name must be set before.
        if (!GetDataHolder()->SetSubFile(slot, std::move(image)) ||
            (m + 1 < images && !NextMark(reader, '='))) {
            return false;
        }
    }
    return true;
}

bool RZReaderSRD::Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                       bool) {
    Reset();
    if (!BeginRead(dataHolder, library)) {
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    LineReader reader(stream);
    bool ok = static_cast<bool>(stream);
    if (ok) {
        LoadKnowledgeBase(path);
        ok = !IsReadingCancelled() && ParseHeader(reader) && !IsReadingCancelled();
    }
    if (ok) {
        ok = fileType_ == kImage   ? BuildImageScanDirectory(Root())
             : fileType_ == kQuick ? BuildQuickScanDirectory(Root())
                                   : BuildBlockScanDirectory(Root());
    }
    if (ok) {
        SetTagText<VKF::XT_DOCUMENTNAME>(Root(), path);
        if (softwareVersion_ != 0) {
            if (auto* version = FindTag<VKF::XT_VERSION>(Root())) {
                char suffix[64];
                // Unpacks the version again: 3124 with hardware version 7 appends SSW: 3.12.4 and
                // SHW: 0007.
                std::snprintf(suffix, sizeof suffix, " [ SSW: %u.%02u.%u  SHW: %04u ]",
                              softwareVersion_ / 1000 % 10, softwareVersion_ / 10 % 100,
                              softwareVersion_ % 10, hardwareVersion_);
                version->SetText(version->GetText() + suffix);
            }
        }
        const std::uint8_t diameters = CurrentDiameterCount();
        // An index not below the count becomes the middle diameter for a quick scan, index 4 of
        // nine, and 254 for the other kinds.
        if (diameter_ >= diameters) {
            diameter_ = fileType_ == kQuick ? diameters / 2u : kNoDiameter;
        }
        ok = fileType_ == kImage   ? ReadImage(reader, Root())
             : fileType_ == kQuick ? ReadQuick(reader)
                                   : ReadBlock(reader, path);
    }
    EndRead();
    return ok;
}

} // namespace MIREL
