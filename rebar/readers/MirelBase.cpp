/*
 * Loads one device image, checks it and decodes its texts and date. Read opens a file and hands it
 * to Parse, which also serves a stream that holds several images in a row. Parse works in stages,
 * and each failure sets the status and returns, so texts and date are filled only after the
 * checksum has matched. The accessors then decode numbers from the kept bytes on demand.
 */
#include "rebar/readers/MirelBase.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>

namespace MIREL {

namespace {
constexpr std::size_t kChecksumWord = 0;
// The checksum covers the bytes from offset 2 up to this one inclusive.
constexpr std::size_t kChecksumLast = 49132;
constexpr std::size_t kTextWidth = 30;
constexpr std::size_t kCommentWidth = 256;
} // namespace

void MirelBase::Read(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        status_ = kCannotOpen;
        return;
    }
    Parse(stream);
    // Set once the file has opened, whatever status Parse left.
    path_ = path;
}

void MirelBase::Parse(std::istream& stream) {
    status_ = kOk;
    image_.fill(0);
    // An object may be parsed into again, so no text of an earlier image may survive a failed
    // read.
    for (std::string* text : {&location_, &operator_, &comment_, &date_, &time_}) {
        text->clear();
    }
    stream.read(reinterpret_cast<char*>(image_.data()), static_cast<std::streamsize>(kImageSize));
    if (static_cast<std::size_t>(stream.gcount()) != kImageSize) {
        status_ = kTooShort;
        return;
    }
    // The sum wraps at 16 bits to match the stored word. It starts at 2 because bytes 0 and 1 hold
    // the checksum itself.
    std::uint16_t sum = 0;
    for (std::size_t i = 2; i <= kChecksumLast; ++i) {
        sum = static_cast<std::uint16_t>(sum + image_[i]);
    }
    if (sum != Word(kChecksumWord)) {
        status_ = kChecksumMismatch;
        return;
    }
    ExtractTexts();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", Byte(kHour), Byte(kMinute));
    time_ = text;
    const int year = Byte(kYear);
    // The device kept two year digits; a century byte of 20 was written only
    // by later firmware, older images leave it to the year.
    const int century = Byte(kCentury) == 20 ? 20 : (year > 90 ? 19 : 20);
    // Without a century byte of 20, year 95 gives 1995, and 90 or less falls in the 2000s: 5 gives
    // 2005.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", century * 100 + year, Byte(kMonth), Byte(kDay));
    date_ = text;
}

std::string MirelBase::FieldText(std::size_t offset, std::size_t width) const {
    const std::uint8_t* field = image_.data() + offset;
    // A control character or DEL in front marks the whole field as empty.
    if (field[0] < 32 || field[0] == 127) {
        return {};
    }
    std::size_t end = width;
    while (end > 0 && field[end - 1] == ' ') {
        --end;
    }
    std::string text;
    for (std::size_t i = 0; i < end; ++i) {
        // A NUL is skipped rather than taken as the end, so characters behind it are kept.
        if (field[i] != 0) {
            text.push_back(static_cast<char>(field[i]));
        }
    }
    return text;
}

void MirelBase::ExtractTexts() {
    location_ = FieldText(kLocation, kTextWidth);
    operator_ = FieldText(kOperator, kTextWidth);
    comment_ = FieldText(kComment, kCommentWidth);
}

std::uint16_t MirelBase::Word(std::size_t offset) const {
    // High byte first: 0x01 0x2C gives 300 on any host.
    return static_cast<std::uint16_t>(image_[offset] << 8 | image_[offset + 1]);
}

float MirelBase::Float(std::size_t offset) const {
    const std::uint32_t bits = static_cast<std::uint32_t>(image_[offset]) << 24 |
                               static_cast<std::uint32_t>(image_[offset + 1]) << 16 |
                               static_cast<std::uint32_t>(image_[offset + 2]) << 8 | image_[offset + 3];
    return std::bit_cast<float>(bits);
}

std::size_t MirelBase::GetDiameterCount() const {
    return std::min<std::size_t>(Byte(kDiameterCount), kMaxDiameters);
}

std::size_t MirelBase::GetDepthCount() const { return std::min<std::size_t>(Byte(kDepthCount), kMaxDepths); }

bool MirelBase::UsesDinStandard() const {
    if (IsImageScan()) {
        // Image scans can also show ACI by a "#" that opens the first diameter name; quick scans
        // have only their flag.
        return Byte(kImageAciStandard) == 0 && Byte(kDiameterNames) != '#';
    }
    if (IsQuickScan()) {
        return Byte(kQuickAciStandard) == 0;
    }
    return true;
}

} // namespace MIREL
