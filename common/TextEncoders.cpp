#include "common/TextEncoders.h"

#include <cstring>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

unsigned AlphabetIndex(char c) {
    const char* found = c == '\0' ? nullptr : std::strchr(kAlphabet, c);
    return found ? static_cast<unsigned>(found - kAlphabet) : 64u;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

void AppendHex(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}
} // namespace

void EncodeBase64Block(char out[4], const unsigned char in[3]) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[((in[0] & 3) << 4) | (in[1] >> 4)];
    out[2] = kAlphabet[((in[1] & 15) << 2) | (in[2] >> 6)];
    out[3] = kAlphabet[in[2] & 63];
}

void DecodeBase64Block(unsigned char out[3], const char in[4]) {
    const unsigned i0 = AlphabetIndex(in[0]), i1 = AlphabetIndex(in[1]);
    const unsigned i2 = AlphabetIndex(in[2]), i3 = AlphabetIndex(in[3]);
    out[0] = static_cast<unsigned char>((i0 << 2) | ((i1 >> 4) & 3));
    out[1] = static_cast<unsigned char>((i1 << 4) | ((i2 >> 2) & 15));
    out[2] = static_cast<unsigned char>((i2 << 6) + i3);
}

bool EncodeBase64(const void* data, std::size_t count, std::string& out) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.reserve(out.size() + (count + 2) / 3 * 4);
    char group[4];
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        EncodeBase64Block(group, bytes + i);
        out.append(group, 4);
    }
    const std::size_t rest = count - i;
    if (rest > 0) {
        unsigned char last[3] = {0, 0, 0};
        std::memcpy(last, bytes + i, rest);
        EncodeBase64Block(group, last);
        out.append(group, rest + 1);
        out.append(3 - rest, '=');
    }
    return true;
}

bool DecodeBase64(const char* text, std::size_t count, std::vector<unsigned char>& out) {
    char group[4];
    std::size_t filled = 0;
    unsigned char bytes[3];
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] == '=' || !IsBase64Char(text[i]))
            break;
        group[filled++] = text[i];
        if (filled == 4) {
            DecodeBase64Block(bytes, group);
            out.insert(out.end(), bytes, bytes + 3);
            filled = 0;
        }
    }
    if (filled > 1) {
        // Missing characters contribute nothing: index 0 adds no bits.
        for (std::size_t k = filled; k < 4; ++k)
            group[k] = 'A';
        DecodeBase64Block(bytes, group);
        out.insert(out.end(), bytes, bytes + filled - 1);
    }
    return true;
}

bool EncodeQuotedPrintable(const void* data, std::size_t count, std::string& out) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.clear();
    out.reserve(3 * count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (b >= '!' && b <= '~' && b != '=') {
            out += static_cast<char>(b);
        } else {
            out += '=';
            AppendHex(out, b);
        }
    }
    return true;
}

bool DecodeQuotedPrintable(const void* data, std::size_t count, std::string& out) {
    const auto* bytes = static_cast<const char*>(data);
    out.clear();
    out.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 2 >= count || bytes[i + 1] == '\0' || bytes[i + 2] == '\0') {
            out += c;
            continue;
        }
        const char a = bytes[i + 1], b = bytes[i + 2];
        if (a == '\r' && b == '\n') {
            i += 2;
        } else if (IsHexDigit(a) && IsHexDigit(b)) {
            out += static_cast<char>(HexDigitValue(a) * 16 + HexDigitValue(b));
            i += 2;
        } else {
            out += a;
            i += 1;
        }
    }
    return true;
}

bool NeedsQuotedPrintable(const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < '!' || b > '~' || b == '=')
            return true;
    }
    return false;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

std::string PercentEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            out += '%';
            AppendHex(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
