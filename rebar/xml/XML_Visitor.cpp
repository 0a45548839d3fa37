#include "rebar/xml/XML_Visitor.h"

#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/IVisitorMediator.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/VKF_Node.h"
#include "rebar/xml/TXMLConverterSimple.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace VKF {

namespace {

constexpr std::string_view kEnd = "\r\n";
constexpr std::string_view kRoot = "MR50";
constexpr std::uint32_t kElementsPerLine = 32;

// Numbers are printed through to_chars, so that the process locale (which
// the GUI toolkit may change) never turns the decimal point into a comma.
template <typename T> std::string Decimal(T value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Hex(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string Fixed(double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Like printf's "%E": upper-case exponent letter, at least two exponent digits.
std::string Scientific(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

template <typename T> std::string Pair(T first, T second) {
    return "(" + Decimal(first) + " , " + Decimal(second) + ")";
}

} // namespace

XML_Visitor::XML_Visitor(std::FILE* file, AGenXMLConverter* converter) : file_(file), converter_(converter) {
    if (!file_) {
        errors_ = 1;
    }
}

bool XML_Visitor::IsComplete() {
    if (depth_ == 0) {
        return true;
    }
    AddError();
    return false;
}

std::uint32_t XML_Visitor::Tell() {
    if (!file_) {
        return 0;
    }
    const long position = std::ftell(file_);
    return position < 0 ? 0 : static_cast<std::uint32_t>(position);
}

void XML_Visitor::Print(std::string_view text) {
    if (file_ && !text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        AddError();
    }
}

void XML_Visitor::Line(std::string_view before, std::string_view inner, std::string_view after) {
    std::string line(before);
    line += indent_;
    line += inner;
    line += after;
    Print(line);
}

void XML_Visitor::Outdent() {
    if (!indent_.empty()) {
        indent_.erase(0, 1);
    }
}

void XML_Visitor::WriteHeader() {
    savedDepth_ = depth_;
    if (!file_) {
        AddError();
        return;
    }
    const std::string root(kRoot);
    Line("", "<" + root + ">", kEnd);
    Line("", " <INFO>", kEnd);
    Line("", "  <Company>Talvo AG</Company>", kEnd);
    Line("", "  <Software>Mirelscan MR 50 Software</Software>", kEnd);
    Line("", "  <Version>5.6.1.2</Version>", kEnd);
    Line("", "  <Endian>II</Endian>", kEnd);
    Line("", " </INFO>", kEnd);
    Line("", " <DATA>", kEnd);
    indent_ += "  ";
}

void XML_Visitor::EndStream() {
    if (!file_) {
        AddError();
        return;
    }
    Outdent();
    Line("", "</DATA>", kEnd);
    Outdent();
    Line("", "</" + std::string(kRoot) + ">", kEnd);
    if (depth_ > savedDepth_) {
        AddError();
    }
}

void XML_Visitor::BeginDirectory(VKF_Dir*) {
    Line("", "<DIRECTORY>", kEnd);
    Indent();
    ++depth_;
}

std::uint32_t XML_Visitor::WriteDirectory(VKF_Dir* directory, std::uint32_t patch) {
    const std::uint32_t count = directory ? directory->GetNodeCount() : 0;
    Line("", "<COUNT>" + Decimal(count) + "</COUNT>", kEnd);
    return patch;
}

void XML_Visitor::EndDirectory(VKF_Dir*) {
    Outdent();
    Line("", "</DIRECTORY>", kEnd);
    --depth_;
}

void XML_Visitor::BeginNode(VKF_Node* node) {
    Line("", "<NODE>", kEnd);
    Indent();
    const std::uint32_t tag = node ? node->GetTagId() : 0;
    Line("", "<TAG>" + Decimal(tag) + "</TAG>", kEnd);
    ++depth_;
}

void XML_Visitor::EndNode(VKF_Node*) {
    Outdent();
    Line(kEnd, "</NODE>", kEnd);
    --depth_;
}

void XML_Visitor::BeginRawData(ARAWDATA* record) {
    Line("", "<RAWDATA>", kEnd);
    Indent();
    const std::uint32_t kind = record ? record->GetKind() : 0;
    const std::uint32_t subIndex = record ? record->GetSubIndex() : 0;
    const char* name = record ? record->GetName() : nullptr;
    Line("", "<TAG>" + Decimal(kind) + "</TAG>", kEnd);
    Line("", "<SUBTAG>" + Decimal(subIndex) + "</SUBTAG>", kEnd);
    Line("", "<RDNAME>" + Escaped(name ? name : "", false) + "</RDNAME>", kEnd);
    ++depth_;
}

void XML_Visitor::EndRawData(ARAWDATA*, VKF_ChunkDescriptor&) {
    Outdent();
    Line(kEnd, "</RAWDATA>", kEnd);
    --depth_;
}

void XML_Visitor::ValueBlock(std::string_view type, std::uint32_t count) {
    Line("", "<TYPE>" + std::string(type) + "</TYPE>", kEnd);
    Line("", "<ECOUNT>" + Decimal(count) + "</ECOUNT>", kEnd);
}

template <typename T, typename Format>
void XML_Visitor::Elements(std::string_view type, std::uint32_t count, const T* data, Format format) {
    if (!type.empty()) {
        ValueBlock(type, count);
    }
    if (count == 0 || !data) {
        return;
    }
    std::string text = indent_;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && i % kElementsPerLine == 0) {
            text += kEnd;
            text += indent_;
        }
        text += format(data[i]);
        text += ' ';
    }
    Print(text);
}

void XML_Visitor::WriteNOTYPE(std::uint32_t count) {
    ValueBlock("NOTYPE", count);
    Line("", "<NOTYPE>Seems to be an error here!</NOTYPE>", kEnd);
}

void XML_Visitor::WriteBYTE(std::uint32_t count, const std::uint8_t* data) {
    Elements("BYTE", count, data, Hex);
}

void XML_Visitor::WriteSBYTE(std::uint32_t count, const std::int8_t* data) {
    Elements("SBYTE", count, data, [](std::int8_t value) { return Hex(static_cast<std::uint8_t>(value)); });
}

void XML_Visitor::WriteUNDEFINED(std::uint32_t count, const std::uint8_t* data) {
    Elements("UNDEFINED", count, data, Hex);
}

std::string XML_Visitor::Escaped(std::string_view text, bool latin1) {
    // Without a converter of the caller's the simple one still keeps the dump
    // well formed.
    if (converter_) {
        return converter_->ToXML(text, latin1);
    }
    TXMLConverterSimple fallback;
    return fallback.ToXML(text, latin1);
}

void XML_Visitor::Text(std::string_view type, std::uint32_t count, const char* data, bool latin1) {
    ValueBlock(type, count);
    if (count == 0 || !data) {
        Line("", "''", "");
        return;
    }
    // The stored text ends at its NUL or after count bytes.
    const std::string_view text(data, ::strnlen(data, count));
    Line("", "'" + Escaped(text, latin1) + "'", "");
}

void XML_Visitor::WriteASCII(std::uint32_t count, const char* data) { Text("ASCII", count, data, true); }

void XML_Visitor::WriteUTF8(std::uint32_t count, const char* data) { Text("UTF8", count, data, false); }

void XML_Visitor::WriteSHORT(std::uint32_t count, const std::uint16_t* data) {
    Elements("SHORT", count, data, Decimal<std::uint16_t>);
}

void XML_Visitor::WriteSSHORT(std::uint32_t count, const std::int16_t* data) {
    Elements("SSHORT", count, data, Decimal<std::int16_t>);
}

void XML_Visitor::WriteLONG(std::uint32_t count, const std::uint32_t* data) {
    Elements("LONG", count, data, Decimal<std::uint32_t>);
}

void XML_Visitor::WriteSLONG(std::uint32_t count, const std::int32_t* data) {
    Elements("SLONG", count, data, Decimal<std::int32_t>);
}

void XML_Visitor::WriteFRACTION(std::uint32_t count, const VKF_Fraction* data) {
    // The pair is the low and the high half of the stored 32-bit value.
    Elements("FRACTION", count, data, [](const VKF_Fraction& value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return Pair<std::uint32_t>(word & 0xFFFF, word >> 16);
    });
}

void XML_Visitor::WriteRATIONAL(std::uint32_t count, const VKF_Rational* data) {
    Elements("RATIONAL", count, data,
             [](const VKF_Rational& value) { return Pair(value.numerator, value.denominator); });
}

void XML_Visitor::WriteSRATIONAL(std::uint32_t count, const VKF_SRational* data) {
    Elements("SRATIONAL", count, data,
             [](const VKF_SRational& value) { return Pair(value.numerator, value.denominator); });
}

void XML_Visitor::WriteFLOAT(std::uint32_t count, const float* data) {
    Elements("FLOAT", count, data, [](float value) { return Fixed(value); });
}

void XML_Visitor::WriteDOUBLE(std::uint32_t count, const double* data) {
    Elements("DOUBLE", count, data, Scientific);
}

void XML_Visitor::WriteDATACHUNKS(std::uint32_t count, const VKF_ChunkDescriptor* data) {
    if (data) {
        ValueBlock("DATACHUNKS", count);
    }
}

void XML_Visitor::WriteVARCONTAINER(IVisitorMediator* mediator) {
    if (!mediator) {
        ValueBlock("VARCONTAINER", 0);
        return;
    }
    const std::uint32_t sections = mediator->GetSectionCount();
    ValueBlock("VARCONTAINER", sections);
    Indent();
    for (std::uint32_t section = 0; section < sections; ++section) {
        Line("", "<CONTAINER>", kEnd);
        Indent();
        const std::uint32_t items = mediator->GetItemCount(section);
        for (std::uint32_t item = 0; item < items; ++item) {
            Line("", "<ELEMENT>", kEnd);
            Indent();
            const VKF_Item& record = mediator->GetItem(this, section, item);
            Elements("", record.length, record.data, Hex);
            Outdent();
            Line(kEnd, "</ELEMENT>", kEnd);
        }
        Outdent();
        Line(kEnd, "</CONTAINER>", kEnd);
    }
    Outdent();
}

bool XML_Visitor::ReadVARCONTAINER(IVisitorMediator* mediator) {
    if (mediator) {
        mediator->ReadFailed();
    }
    return false;
}

} // namespace VKF
