/*
 * Turns a line-oriented text export into one image-scan record and its tags. Read clears the
 * members, has ParseHeader check the header lines in their fixed order, builds the skeleton, and
 * lets lines_ take in the sample rows with the counts that the header set. Then FillImageScan
 * fills the raw block, including a built-in knowledge base, and SetScanTags uses the diameter
 * count found in that block. The parsed values travel between these steps in the members, so the
 * order is binding.
 */
#include "rebar/readers/RZReaderRD.h"

#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/readers/TextScan.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/XT_RAWDATA.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace MIREL {

namespace {

namespace Image = VKF::ImageScanLayout;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Store;

constexpr std::size_t kLines = MR50ImageLines::kLines;
constexpr std::int32_t kMaxLength = 400;
// The first day the newer built-in knowledge base applies to, as yyyymmdd.
constexpr std::uint32_t kNewerBaseFrom = 20040601;
// Place of the serial number within the knowledge base embedded in the record, counted from the
// start of the record.
constexpr std::size_t kSerialField = KB::kSerialNumber + Image::kKnowledgeBase;
constexpr std::uint8_t kNoDiameter = 254;
// Start point 2 walks the lines in another order.
constexpr std::array<std::size_t, kLines> kSecondStartLines{4, 5, 6, 7, 3, 2, 1, 0};

// Keeps at most eight characters and clears the rest, so the text in the 16-byte field stays
// zero-terminated and nothing of an older, longer word remains.
void StoreWord(std::array<char, 16>& field, const std::string& word) {
    field.fill(0);
    std::memcpy(field.data(), word.data(), std::min<std::size_t>(word.size(), 8));
}

bool NextLine(LineReader& reader, std::string& line) { return reader.Next(line); }

// The third character names an optional line ("%% f...", "%% h...").
bool IsOptional(const std::string& line, char letter) { return line.size() > 2 && line[2] == letter; }

} // namespace

// Needed before each read because optional lines may be absent: without the format line, for
// example, fileFormat_ must be 0 and not the value of the previous file.
void RZReaderRD::Reset() {
    identification_.fill(0);
    idNumber_ = diameter_ = 0;
    temperature_ = 0;
    hour_ = minute_ = second_ = year_ = month_ = day_ = 0;
    fileType_ = fileFormat_ = 0;
    startPoint_ = 1;
    lines_ = MR50ImageLines();
}

bool RZReaderRD::BuildImageScanDirectory(VKF::VKF_Dir* directory) {
    if (!directory || !GetLibrary()) {
        return true;
    }
    return RZDirBuilderImagescan(directory, GetLibrary()).Build();
}

// Takes the hardware line already read and consumes the serial line after it. A numeric hardware
// version demands a real serial number; a hardware version of null allows either a serial number
// or null, and null leaves the identification blank.
bool RZReaderRD::ParseSerialPair(LineReader& reader, const std::string& hardwareLine) {
    std::int32_t hardware = 0;
    std::string line;
    std::string serial;
    if (ScanLine(hardwareLine, "%% hardware version: %d", {&hardware}) == 1) {
        if (!NextLine(reader, line) || ScanLine(line, "%% serial number: %8s", {&serial}) != 1) {
            return false;
        }
        StoreWord(identification_, serial);
        return true;
    }
    if (hardwareLine.rfind("% hardware version: null", 0) != 0 || !NextLine(reader, line)) {
        return false;
    }
    identification_.fill(0);
    if (line.rfind("% serial number: null", 0) == 0) {
        return true;
    }
    if (ScanLine(line, "%% serial number: %8s", {&serial}) != 1) {
        return false;
    }
    StoreWord(identification_, serial);
    return true;
}

bool RZReaderRD::ParseHeader(LineReader& reader) {
    std::string line;
    if (!NextLine(reader, line)) {
        return false;
    }
    // Each optional line is recognised before it is scanned; if it is absent, the line in hand is
    // tested against the next required pattern.
    if (IsOptional(line, 'f')) {
        if (ScanLine(line, "%% file format: %u", {&fileFormat_}) != 1 || !NextLine(reader, line)) {
            return false;
        }
    }
    std::string software;
    if (ScanLine(line, "%% software version: %8s", {&software}) != 1) {
        return false;
    }
    // Serves as the identification until a hardware and serial pair overwrites or clears it.
    StoreWord(identification_, software);
    if (!NextLine(reader, line)) {
        return false;
    }
    if (IsOptional(line, 'h')) {
        if (!ParseSerialPair(reader, line) || !NextLine(reader, line)) {
            return false;
        }
    }
    if (ScanLine(line, "%% idNumber: %u", {&idNumber_}) != 1 || !NextLine(reader, line) ||
        ScanLine(line, "%% diameter: %u", {&diameter_}) != 1 || !NextLine(reader, line) ||
        ScanLine(line, "%% temperature: %d", {&temperature_}) != 1 || !NextLine(reader, line) ||
        ScanLine(line, "%% date: %u.%u.%u %u:%u:%u", {&day_, &month_, &year_, &hour_, &minute_, &second_}) !=
            6 ||
        !NextLine(reader, line)) {
        return false;
    }
    if (IsOptional(line, 'n')) {
        // The norm factors are checked for form only; the analysis has its own.
        std::array<float, 7> a{};
        std::array<float, 7> b{};
        const int readA = ScanLine(line, "%% normA: %f %f %f %f %f %f %f",
                                   {&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6]});
        if (!NextLine(reader, line)) {
            return false;
        }
        const int readB = ScanLine(line, "%% normB: %f %f %f %f %f %f %f",
                                   {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6]});
        // Both lines are consumed in either case, but the form of the second counts only if all
        // seven values of the first were read.
        if ((readA == 7 && readB != 7) || !NextLine(reader, line)) {
            return false;
        }
    }
    std::int32_t fileSize = 0;
    std::int32_t startPage = 0;
    if (ScanLine(line, "%% fileType: %u", {&fileType_}) != 1 || fileType_ != 1 || !NextLine(reader, line) ||
        ScanLine(line, "%% fileSize: %d", {&fileSize}) != 1 || fileSize <= 0 || !NextLine(reader, line) ||
        ScanLine(line, "%% fileStartPage: %d", {&startPage}) != 1 || startPage < 0 ||
        !NextLine(reader, line)) {
        return false;
    }
    std::array<std::int32_t, kLines> values{};
    auto& v = values;
    if (ScanLine(line, "%% lengths: %d %d %d %d %d %d %d %d",
                 {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]}) != 8) {
        return false;
    }
    for (std::size_t i = 0; i < kLines; ++i) {
        // A length outside 0 to 400 does not reject the file: 400 stays 400, while 401 or -1
        // becomes an empty line.
        lines_.counts[i] = static_cast<std::uint16_t>(v[i] < 0 || v[i] > kMaxLength ? 0 : v[i]);
    }
    if (!NextLine(reader, line) || ScanLine(line, "%% directions:  %d %d %d %d %d %d %d %d",
                                            {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]}) != 8) {
        return false;
    }
    for (std::size_t i = 0; i < kLines; ++i) {
        // Zero is no direction and rejects the file; -1 means backwards and other values mean
        // forwards.
        if (v[i] == 0) {
            return false;
        }
        lines_.backwards[i] = v[i] == -1;
    }
    std::int32_t startPoint = 0;
    if (!NextLine(reader, line) || ScanLine(line, "%% startpoint: %d", {&startPoint}) != 1) {
        return false;
    }
    startPoint_ = static_cast<std::uint8_t>(startPoint == 2 ? 2 : 1);
    std::string word;
    // One free line, then the column heading.
    return NextLine(reader, line) && NextLine(reader, line) &&
           ScanLine(line, "%% 7x differential\t%s", {&word}) == 1 && word[0] == 'n';
}

void RZReaderRD::FillImageScan(std::uint8_t* data) const {
    data[Image::kFormatFlag] = 1;
    data[Image::kTemperature] = static_cast<std::uint8_t>(temperature_ & 0xFF);
    Store(data, Image::kScanId, static_cast<std::uint16_t>(idNumber_ & 0xFFFF));
    // Gives yyyymmdd, so dates compare as plain numbers: 31 May 2004 becomes 20040531 and takes
    // the older base, one day later takes the newer.
    const std::uint32_t date = year_ * 10000 + month_ * 100 + day_;
    const std::uint8_t* base =
        date >= kNewerBaseFrom ? BuiltInKnowledgeBase::Default() : BuiltInKnowledgeBase::Older();
    std::memcpy(data + Image::kKnowledgeBase, base, KB::kSize);
    Store(data, Image::kSignalScale, 1.5F);
    Store(data, Image::kDepthOffset, 0.0F);
    // Must follow the copy of the base, which would otherwise overwrite the scan's own
    // identification.
    std::memset(data + kSerialField, 0, 16);
    std::memcpy(data + kSerialField, identification_.data(), 8);
    for (std::size_t i = 0; i < kLines; ++i) {
        const bool backwards = lines_.backwards[i];
        const std::size_t d = startPoint_ == 1 ? i : kSecondStartLines[i];
        Store(data, Image::kLineLengths + 2 * d, lines_.counts[i]);
        data[Image::kDirections + d] = 0;
        using Invert = MR50ImageLines::Invert;
        if (startPoint_ == 1) {
            // With start point 1, inversion needs both a backward line and file format 2 or later;
            // a file without a format line has 0 and is not inverted here.
            const Invert invert = backwards && fileFormat_ >= 2 ? Invert::All : Invert::None;
            lines_.CopyLine(data, i, d, !backwards, false, invert);
        } else if (!backwards) {
            data[Image::kDirections + d] = 1;
            lines_.CopyLine(data, i, d, true, i < 4, i < 4 ? Invert::KeepZero : Invert::None);
        } else {
            lines_.CopyLine(data, i, d, false, i < 4, i < 4 ? Invert::None : Invert::KeepZero);
        }
    }
}

void RZReaderRD::SetScanTags(VKF::VKF_Dir* directory, std::uint8_t diameters) const {
    SetDiameterUnused(directory, diameter_ < diameters ? static_cast<std::uint8_t>(diameter_) : kNoDiameter);
    SetSerialText(directory, identification_.data());
    SetTagValue<VKF::XT_OVERLAY>(directory, 0u);
    SetTagValue<VKF::XT_SCANORIGIN>(directory, static_cast<std::uint16_t>(startPoint_ == 1 ? 1 : 4));
    SetDateTime(directory, static_cast<int>(year_), static_cast<int>(month_), static_cast<int>(day_),
                static_cast<int>(hour_), static_cast<int>(minute_), static_cast<int>(second_));
}

bool RZReaderRD::Read(const std::string& path, RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
                      bool) {
    Reset();
    if (!BeginRead(dataHolder, library)) {
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    LineReader reader(stream);
    bool ok = stream && ParseHeader(reader) && RZDirBuilderImagescan(Root(), GetLibrary()).Build();
    if (ok) {
        SetTagText<VKF::XT_DOCUMENTNAME>(Root(), path);
        for (std::size_t line = 0; ok && line < kLines; ++line) {
            ok = lines_.ReadRows(reader, line, MR50ImageLines::Layout::IndexLast);
        }
    }
    if (ok) {
        auto* rawData = FindTag<VKF::XT_RAWDATA>(Root());
        // A cast of a null record gives null, so a missing record and one of another type both end
        // as failure.
        auto* record = rawData ? dynamic_cast<VKF::RDImageScan*>(rawData->GetRecord(0)) : nullptr;
        ok = record != nullptr;
        if (ok) {
            FillImageScan(record->GetBlock());
            // Only now does the block hold the embedded base from which the diameter count is
            // read.
            SetScanTags(Root(), record->GetBlock()[Image::kKnowledgeBase + KB::kDiameterCount]);
        }
    }
    EndRead();
    return ok;
}

} // namespace MIREL
