#include "rebar/kernel/VKF_UTF8_Converter.h"

#include <cstdint>
#include <optional>

namespace VKF {

namespace {

// The devices' decoder: a lead byte above 0xC0 with a following byte gives one
// character from the lead's two low bits and the follower's six; every other
// byte stands for itself.
template <typename Char> std::basic_string<Char> DecodeTwoByteUtf8(const std::string& text) {
    std::basic_string<Char> out;
    const std::size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c > 0xC0 && i + 1 < end) {
            const auto n = static_cast<unsigned char>(text[i + 1]);
            out.push_back(static_cast<Char>(((c & 0x03) << 6) | (n & 0x3F)));
            ++i;
        } else {
            out.push_back(static_cast<Char>(c));
        }
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u16string> DecodeStrictUtf8(const char* text) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p++;
        std::uint32_t codePoint = 0;
        int follow = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            codePoint = lead & 0x1F;
            follow = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            codePoint = lead & 0x0F;
            follow = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            codePoint = lead & 0x07;
            follow = 3;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        for (int k = 0; k < follow; ++k) {
            if ((*p & 0xC0) != 0x80) {
                return std::nullopt;
            }
            codePoint = (codePoint << 6) | (*p++ & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return std::nullopt;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return out;
}

} // namespace

void VKF_UTF8_Converter::WideToNarrow(const char16_t* wide, std::string& narrow) const {
    narrow.clear();
    if (!wide) {
        return;
    }
    std::string out;
    for (const char16_t* p = wide; *p; ++p) {
        std::uint32_t codePoint = *p;
        if (IsHighSurrogate(*p) && IsLowSurrogate(p[1])) {
            codePoint = 0x10000 + ((static_cast<std::uint32_t>(*p) - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (IsHighSurrogate(*p) || IsLowSurrogate(*p)) {
            return;
        }
        AppendUtf8(out, codePoint);
    }
    narrow = std::move(out);
}

void VKF_UTF8_Converter::NarrowToWide(const char* narrow, std::u16string& wide) const {
    wide.clear();
    if (!narrow) {
        return;
    }
    if (auto decoded = DecodeStrictUtf8(narrow)) {
        wide = std::move(*decoded);
    }
}

std::string VKF_UTF8_Converter::Latin1ToUTF8(const char* bytes) const {
    std::string out;
    if (!bytes) {
        return out;
    }
    for (const char* p = bytes; *p; ++p) {
        AppendUtf8(out, static_cast<unsigned char>(*p));
    }
    return out;
}

std::string VKF_UTF8_Converter::Latin1ToUTF8(const std::string& text) const {
    return Latin1ToUTF8(text.c_str());
}

std::string VKF_UTF8_Converter::UTF8ToLatin1(const std::string& text) const {
    return DecodeTwoByteUtf8<char>(text);
}

std::string VKF_UTF8_Converter::WideToUTF8(const char16_t* wide) const {
    std::string out;
    if (!wide) {
        return out;
    }
    // Each code unit on its own, surrogates included: the devices' encoding.
    for (const char16_t* p = wide; *p; ++p) {
        AppendUtf8(out, *p);
    }
    return out;
}

std::string VKF_UTF8_Converter::WideToUTF8(const std::u16string& wide) const {
    return WideToUTF8(wide.c_str());
}

std::u16string VKF_UTF8_Converter::UTF8ToWide(const std::string& text) const {
    return DecodeTwoByteUtf8<char16_t>(text);
}

std::u16string DecodeStoredText(const VKF_UTF8_Converter& converter, const std::string& text) {
    std::u16string wide;
    converter.NarrowToWide(text.c_str(), wide);
    if (wide.empty()) {
        wide = converter.UTF8ToWide(text);
    }
    return wide;
}

} // namespace VKF
