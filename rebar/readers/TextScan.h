#pragma once

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>

namespace MIREL {

// Where one conversion of a scan pattern goes. Numbers are read in the C
// locale whatever the process locale is: the exports write "1.5" even where a
// comma is the decimal separator.
class ScanTarget {
public:
    enum class Type { Unsigned32, Signed32, Unsigned16, Float, Word };

    ScanTarget(std::uint32_t* value) : type_(Type::Unsigned32), target_(value) {}
    ScanTarget(std::int32_t* value) : type_(Type::Signed32), target_(value) {}
    ScanTarget(std::uint16_t* value) : type_(Type::Unsigned16), target_(value) {}
    ScanTarget(float* value) : type_(Type::Float), target_(value) {}
    ScanTarget(std::string* value) : type_(Type::Word), target_(value) {}

    Type GetType() const { return type_; }
    void* Get() const { return target_; }

private:
    Type type_;
    void* target_;
};

// Matches a line against a scanf-like pattern and answers how many targets
// were filled before the first mismatch. The pattern knows "%u", "%d", "%hu",
// "%f", "%Ns" (a word of at most N characters) and "%%"; a blank in the
// pattern matches any run of white space, also none. The conversion letter
// must fit the target's type; a number out of its type's range stops the scan.
int ScanLine(std::string_view line, std::string_view pattern, std::initializer_list<ScanTarget> targets);

// Whether the line's first word begins with the mark ("-" or "=" separators,
// "/" comments).
bool IsMarkLine(std::string_view line, char mark);

// Reads text lines of at most kLimit characters: the rest of a longer line is
// dropped, and the line end (LF or CR LF) is not part of the line.
class LineReader {
public:
    static constexpr std::size_t kLimit = 254;

    explicit LineReader(std::istream& stream) : stream_(stream) {}
    // False at the end of the stream with nothing read.
    bool Next(std::string& line);

private:
    std::istream& stream_;
};

} // namespace MIREL
