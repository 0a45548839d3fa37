#pragma once

#include <string>

namespace VKF {

// Converts the texts of a VKF document between the stored UTF-8, single-byte
// Latin-1 and 16-bit wide text. Every conversion stops at the first NUL of its
// input; a null input gives the empty string.
//
// The UTF-8 decoders know only two-byte sequences (the Latin-1 range), as the
// devices of the line wrote them: longer sequences come out byte-garbled but
// never fail. The narrow form of a wide text is the platform's file-name
// encoding, UTF-8, converted directly and strictly.
class VKF_UTF8_Converter {
public:
    virtual ~VKF_UTF8_Converter() = default;

    // Empty when the text holds an unpaired surrogate.
    virtual void WideToNarrow(const char16_t* wide, std::string& narrow) const;
    // Empty when the text is not valid UTF-8.
    virtual void NarrowToWide(const char* narrow, std::u16string& wide) const;
    virtual std::string Latin1ToUTF8(const char* bytes) const;
    virtual std::string Latin1ToUTF8(const std::string& text) const;
    virtual std::string UTF8ToLatin1(const std::string& text) const;
    virtual std::string WideToUTF8(const char16_t* wide) const;
    virtual std::string WideToUTF8(const std::u16string& wide) const;
    virtual std::u16string UTF8ToWide(const std::string& text) const;
};

// Stored text as wide text for display: strictly decoded UTF-8, so that
// every character is kept; text that is no valid UTF-8 (as some devices
// wrote it) is decoded the devices' lenient way instead.
std::u16string DecodeStoredText(const VKF_UTF8_Converter& converter, const std::string& text);

} // namespace VKF
