#include "rebar/tags/XT_DATETIME.h"

#include "rebar/tags/XT_Text.h"
#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/VKF_Types.h"

#include <cstdio>

namespace VKF {

namespace {
constexpr int kDefaultYear = 2002;
constexpr int kDefaultHour = 12;
constexpr std::size_t kFullLength = 19;    // "YYYY-MM-DD hh:mm:ss"
constexpr std::size_t kMinutesLength = 16; // "YYYY-MM-DD hh:mm"

bool InRange(int value, int low, int high) { return value >= low && value <= high; }
} // namespace

void XT_DATETIME::Store(int year, int month, int day, int hour, int minute, int second) {
    // Parts outside their ranges never reach the 16-bit fields.
    year_ = static_cast<std::uint16_t>(InRange(year, 1990, 9999) ? year : kDefaultYear);
    month_ = static_cast<std::uint16_t>(InRange(month, 1, 12) ? month : 1);
    day_ = static_cast<std::uint16_t>(InRange(day, 1, 31) ? day : 1);
    hour_ = static_cast<std::uint16_t>(InRange(hour, 0, 23) ? hour : kDefaultHour);
    minute_ = static_cast<std::uint16_t>(InRange(minute, 0, 59) ? minute : 0);
    second_ = static_cast<std::uint16_t>(InRange(second, 0, 59) ? second : 0);
    FormatText();
}

void XT_DATETIME::SetDefaults() {
    year_ = kDefaultYear;
    month_ = 1;
    day_ = 1;
    hour_ = kDefaultHour;
    minute_ = 0;
    second_ = 0;
}

void XT_DATETIME::Reset() {
    SetDefaults();
    FormatText();
}

void XT_DATETIME::FormatText() {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year_, month_, day_, hour_, minute_,
                  second_);
    text_ = text;
}

void XT_DATETIME::Validate() { Store(year_, month_, day_, hour_, minute_, second_); }

void XT_DATETIME::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    Store(year, month, day, hour, minute, second);
}

void XT_DATETIME::SetDate(int year, int month, int day) { Store(year, month, day, hour_, minute_, second_); }

void XT_DATETIME::SetTime(int hour, int minute, int second) {
    Store(year_, month_, day_, hour, minute, second);
}

void XT_DATETIME::ParseText(const std::string& text) {
    int year = year_, month = 1, day = 1, hour = kDefaultHour, minute = 0, second = 0;
    // A scan fills the parts it reaches; the others keep their start values.
    if (text.size() == kFullLength) {
        std::sscanf(text.c_str(), "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute,
                    &second);
    } else if (text.size() == kMinutesLength) {
        std::sscanf(text.c_str(), "%04d-%02d-%02d %02d:%02d", &year, &month, &day, &hour, &minute);
    }
    Store(year, month, day, hour, minute, second);
}

void XT_DATETIME::Accept(AVKF_Visitor* visitor) {
    if (visitor) {
        visitor->WriteASCII(static_cast<std::uint32_t>(text_.size()), text_.c_str());
    }
}

void XT_DATETIME::Read(AVKF_Visitor* visitor) {
    if (visitor) {
        ParseText(ReadTextValue(visitor, VT_ASCII));
    }
}

} // namespace VKF
