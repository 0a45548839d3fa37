#include "rebar/readers/TextScan.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace MIREL {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
}

template <typename T> bool ParseInteger(std::string_view text, std::size_t& at, T* target, bool allowSign) {
    std::size_t begin = at;
    if (begin < text.size() && text[begin] == '+') {
        ++begin;
    }
    if (!allowSign && begin < text.size() && text[begin] == '-') {
        return false;
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    if (error != std::errc()) {
        return false;
    }
    *target = value;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

bool ParseFloat(std::string_view text, std::size_t& at, float* target) {
    std::size_t begin = at;
    if (begin < text.size() && text[begin] == '+') {
        ++begin;
    }
    float value = 0.0F;
    const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    if (error != std::errc()) {
        return false;
    }
    *target = value;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

bool ParseWord(std::string_view text, std::size_t& at, std::size_t width, std::string* target) {
    const std::size_t begin = at;
    while (at < text.size() && !IsSpace(text[at]) && at - begin < width) {
        ++at;
    }
    if (at == begin) {
        return false;
    }
    target->assign(text.substr(begin, at - begin));
    return true;
}

// Reads one conversion at text[at]; the pattern position is just after '%'.
bool Convert(std::string_view text, std::size_t& at, std::string_view pattern, std::size_t& p,
             const ScanTarget& target) {
    std::size_t width = 0;
    while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9') {
        width = width * 10 + static_cast<std::size_t>(pattern[p++] - '0');
    }
    bool half = false;
    if (p < pattern.size() && pattern[p] == 'h') {
        half = true;
        ++p;
    }
    if (p >= pattern.size()) {
        return false;
    }
    const char letter = pattern[p++];
    SkipSpace(text, at);
    using Type = ScanTarget::Type;
    switch (letter) {
    case 'u':
        if (half) {
            return target.GetType() == Type::Unsigned16 &&
                   ParseInteger(text, at, static_cast<std::uint16_t*>(target.Get()), false);
        }
        return target.GetType() == Type::Unsigned32 &&
               ParseInteger(text, at, static_cast<std::uint32_t*>(target.Get()), false);
    case 'd':
        return !half && target.GetType() == Type::Signed32 &&
               ParseInteger(text, at, static_cast<std::int32_t*>(target.Get()), true);
    case 'f':
        return target.GetType() == Type::Float && ParseFloat(text, at, static_cast<float*>(target.Get()));
    case 's':
        return target.GetType() == Type::Word &&
               ParseWord(text, at, width == 0 ? std::numeric_limits<std::size_t>::max() : width,
                         static_cast<std::string*>(target.Get()));
    default:
        return false;
    }
}

} // namespace

int ScanLine(std::string_view line, std::string_view pattern, std::initializer_list<ScanTarget> targets) {
    const ScanTarget* next = targets.begin();
    int filled = 0;
    std::size_t at = 0;
    std::size_t p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (IsSpace(c)) {
            SkipSpace(line, at);
            ++p;
        } else if (c == '%' && p + 1 < pattern.size() && pattern[p + 1] == '%') {
            if (at >= line.size() || line[at] != '%') {
                break;
            }
            ++at;
            p += 2;
        } else if (c == '%') {
            ++p;
            if (next == targets.end() || !Convert(line, at, pattern, p, *next)) {
                break;
            }
            ++next;
            ++filled;
        } else {
            if (at >= line.size() || line[at] != c) {
                break;
            }
            ++at;
            ++p;
        }
    }
    return filled;
}

bool IsMarkLine(std::string_view line, char mark) {
    std::size_t at = 0;
    SkipSpace(line, at);
    return at < line.size() && line[at] == mark;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (int c = stream_.get(); c != std::char_traits<char>::eof(); c = stream_.get()) {
        any = true;
        if (c == '\n') {
            break;
        }
        if (line.size() < kLimit) {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return any;
}

} // namespace MIREL
