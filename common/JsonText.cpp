#include "common/JsonText.h"

#include "common/JsonParse.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

#include <vector>

namespace {
// Arrays of scalars whose one-line form reaches this column are split.
constexpr std::size_t kRightMargin = 74;
constexpr unsigned kRealDigits = 16;
const std::string kIndent = "   ";

class StyledPrinter {
public:
    std::string Print(const Json::Value& root) {
        WriteValue(root);
        text_ += '\n';
        return std::move(text_);
    }

private:
    static std::string Scalar(const Json::Value& value) {
        switch (value.type()) {
        case Json::intValue:
            return Json::valueToString(value.asLargestInt());
        case Json::uintValue:
            return Json::valueToString(value.asLargestUInt());
        case Json::realValue:
            return Json::valueToString(value.asDouble(), kRealDigits, Json::PrecisionType::significantDigits);
        case Json::stringValue:
            return Json::valueToQuotedString(value.asCString());
        case Json::booleanValue:
            return Json::valueToString(value.asBool());
        default:
            return "null";
        }
    }

    void WriteValue(const Json::Value& value) {
        if (value.isObject())
            WriteObject(value);
        else if (value.isArray())
            WriteArray(value);
        else
            text_ += Scalar(value);
    }

    void WriteObject(const Json::Value& value) {
        if (value.empty()) {
            text_ += "{}";
            return;
        }
        WriteWithIndent("{");
        indent_ += kIndent;
        const Json::Value::Members names = value.getMemberNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            WriteWithIndent(Json::valueToQuotedString(names[i].c_str()));
            text_ += " : ";
            WriteValue(value[names[i]]);
            if (i + 1 < names.size())
                text_ += ',';
        }
        indent_.resize(indent_.size() - kIndent.size());
        WriteWithIndent("}");
    }

    void WriteArray(const Json::Value& value) {
        if (value.empty()) {
            text_ += "[]";
            return;
        }
        const std::vector<std::string> oneLine = OneLineElements(value);
        if (oneLine.empty()) {
            WriteWithIndent("[");
            indent_ += kIndent;
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                WriteIndent();
                WriteValue(value[i]);
                if (i + 1 < value.size())
                    text_ += ',';
            }
            indent_.resize(indent_.size() - kIndent.size());
            WriteWithIndent("]");
            return;
        }
        text_ += "[ ";
        for (std::size_t i = 0; i < oneLine.size(); ++i)
            text_ += (i > 0 ? ", " : "") + oneLine[i];
        text_ += " ]";
    }

    // The elements' texts when the array fits on one line, else nothing.
    static std::vector<std::string> OneLineElements(const Json::Value& value) {
        if (value.size() * 3 >= kRightMargin)
            return {};
        std::vector<std::string> elements;
        std::size_t length = value.size() + 1;
        for (const Json::Value& element : value) {
            if ((element.isArray() || element.isObject()) && !element.empty())
                return {};
            elements.push_back(element.isObject() ? "{}" : element.isArray() ? "[]" : Scalar(element));
            length += elements.back().size();
        }
        return length < kRightMargin ? elements : std::vector<std::string>{};
    }

    // A new line at the current depth, unless the text already ends in the
    // blank after a key.
    void WriteIndent() {
        if (!text_.empty()) {
            if (text_.back() == ' ')
                return;
            if (text_.back() != '\n')
                text_ += '\n';
        }
        text_ += indent_;
    }

    void WriteWithIndent(const std::string& part) {
        WriteIndent();
        text_ += part;
    }

    std::string text_;
    std::string indent_;
};
} // namespace

std::string ToStyledJson(const Json::Value& value) { return StyledPrinter().Print(value); }

Json::Value ParseJsonText(std::string_view text, bool collectComments) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = collectComments;
    Json::Value value;
    ParseJson(builder, text, value);
    return value;
}

const Json::Value& FindJsonMember(const Json::Value& value, std::initializer_list<std::string_view> path) {
    static const Json::Value missing;
    const Json::Value* current = &value;
    for (const std::string_view key : path) {
        if (!current->isObject())
            return missing;
        current = current->find(key.data(), key.data() + key.size());
        if (current == nullptr)
            return missing;
    }
    return *current;
}
