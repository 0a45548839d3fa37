#include "src/Imaging/JsonReading.h"

#include "src/Imaging/Logger.h"

#include "common/JsonParse.h"

#include <json/reader.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace TPX {
namespace {

// jsoncpp converts fractions through a stream in the C++ global locale: a
// locale with a decimal comma reads "0.95" as 0, and one that groups digits
// with a point refuses it. So the reader is given a copy of the text in which
// every real literal is masked as an integer literal of the same length
// (digits only read alike in every locale, and offsets and error positions
// stay), and the reals are then read from the original characters.

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the JSON number (strict grammar) that starts at pos, or 0.
std::size_t NumberLength(const std::string& text, std::size_t pos) {
    std::size_t i = pos;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return 0;
    if (i < text.size() && text[i] == '.' && (++i, !digits()))
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return 0;
    }
    return i - pos;
}

bool IsRealLiteral(std::string_view literal) {
    return literal.find_first_of(".eE") != std::string_view::npos;
}

// The text with each real literal's point, exponent mark and exponent sign
// turned into '0'; strings and comments are left alone.
std::string MaskRealLiterals(const std::string& text) {
    std::string masked = text;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 2;
        } else if (c == '-' || IsDigit(c)) {
            const std::size_t length = std::max<std::size_t>(NumberLength(text, i), 1);
            // A literal that the reader would read on into the next
            // characters ("1.2.3") is left as it is, and fails as it is.
            const bool readOn =
                i + length < text.size() && (IsDigit(text[i + length]) || text[i + length] == '.' ||
                                             text[i + length] == 'e' || text[i + length] == 'E');
            if (!readOn && IsRealLiteral(std::string_view(text).substr(i, length)))
                for (std::size_t j = i + 1; j < i + length; ++j)
                    if (!IsDigit(text[j]))
                        masked[j] = '0';
            i += length;
        } else {
            ++i;
        }
    }
    return masked;
}

// Gives every number that was written as a real its value from the original
// characters, which the reader's offsets point at.
void RestoreReals(Json::Value& value, const std::string& text) {
    if (value.isArray() || value.isObject()) {
        for (auto& child : value)
            RestoreReals(child, text);
        return;
    }
    if (!value.isNumeric())
        return;
    const auto start = value.getOffsetStart();
    const auto limit = value.getOffsetLimit();
    if (start < 0 || limit <= start || static_cast<std::size_t>(limit) > text.size())
        return;
    const std::string_view literal = std::string_view(text).substr(static_cast<std::size_t>(start),
                                                                   static_cast<std::size_t>(limit - start));
    if (!IsRealLiteral(literal))
        return;
    double number = 0.0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), number);
    if (error == std::errc::result_out_of_range) {
        // Beyond double: infinite, or zero for a tiny value, as the reader's
        // stream conversion gives.
        const bool tiny =
            literal.find("e-") != std::string_view::npos || literal.find("E-") != std::string_view::npos;
        number = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        value = Json::Value(literal.front() == '-' ? -number : number);
    } else if (error == std::errc() && end == literal.data() + literal.size()) {
        value = Json::Value(number);
    }
}

Json::CharReaderBuilder Dialect() {
    Json::CharReaderBuilder builder;
    // The same dialect as jsoncpp's classic reader: comments allowed, nothing
    // else beyond strict JSON.
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = false;
    builder["collectComments"] = false;
    return builder;
}

} // namespace

bool ParseJsonInCLocale(const std::string& text, Json::Value& root, std::string* errors) {
    std::string messages;
    Json::Value parsed;
    const std::string masked = MaskRealLiterals(text);
    if (!ParseJson(Dialect(), masked, parsed, &messages)) {
        if (errors)
            *errors = messages;
        return false;
    }
    RestoreReals(parsed, text);
    root = std::move(parsed);
    return true;
}

void LogJsonException(const char* errorPrefix, const std::exception& e) {
    Logger::GetInstance().LogError((std::string(errorPrefix) + e.what()).c_str());
}

namespace JsonKey {

const Json::Value& Section(const Json::Value& root, std::string_view name) {
    static const Json::Value empty;
    const Json::Value* section = Member(root, name);
    return section && section->isObject() ? *section : empty;
}

const Json::Value* Member(const Json::Value& section, std::string_view key) {
    if (!section.isObject())
        return nullptr;
    return section.find(key.data(), key.data() + key.size());
}

std::optional<bool> Bool(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->asBool();
}

std::optional<int> Int(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value || value->type() != Json::intValue || !value->isInt())
        return std::nullopt;
    return value->asInt();
}

std::optional<unsigned> Integral(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case Json::booleanValue:
        return value->asBool() ? 1u : 0u;
    case Json::intValue:
        if (value->asLargestInt() < 0)
            throw std::runtime_error("Negative integer can not be converted to unsigned integer");
        [[fallthrough]];
    case Json::uintValue:
        if (!value->isUInt())
            throw std::runtime_error("Integer out of unsigned integer range");
        return value->asUInt();
    default:
        return std::nullopt;
    }
}

std::optional<unsigned> Unsigned(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value || (value->type() != Json::intValue && value->type() != Json::uintValue) || !value->isUInt())
        return std::nullopt;
    return value->asUInt();
}

std::optional<float> Real(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value || value->type() != Json::realValue)
        return std::nullopt;
    return value->asFloat();
}

std::optional<float> Numeric(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value->asFloat();
    default:
        return std::nullopt;
    }
}

std::optional<std::string> String(const Json::Value& section, std::string_view key) {
    const Json::Value* value = Member(section, key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->asString();
}

} // namespace JsonKey
} // namespace TPX
