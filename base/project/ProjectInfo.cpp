#include "base/project/ProjectInfo.h"

#include "base/project/PathText.h"
#include "base/project/StagedCopy.h"

#include "common/AtomicFile.h"
#include "common/JsonParse.h"
#include "common/Log.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {
// Constants, not objects built at start: other files' static objects may
// write project information before this file's objects exist.
constexpr char InfoFileName[] = "ProjectInfo.jpr";
constexpr char DateFormat[] = "%Y-%m-%d %H:%M:%S";
// The file holds seven short texts; anything this large is not one of ours.
constexpr std::uintmax_t MaxInfoFileBytes = 1024 * 1024;

// The keys of "Info" in the order a legacy element's key is looked for.
enum Field { Projectname, Location, Object, Customer, Operator, Comment, CreationDate, FieldCount };
constexpr std::array<const char*, FieldCount> FieldKeys = {
    "Projectname", "Location", "Object", "Customer", "Operator", "Comment", "CreationDate"};

// A string, a boolean as its word and null as an empty text; no text for
// numbers, arrays and objects.
std::optional<std::string> ReadText(const Json::Value& value) {
    if (value.isNull())
        return std::string();
    if (value.isString() || value.isBool())
        return value.asString();
    return std::nullopt;
}

// The JSON string quoting of jsoncpp's writers, except that text beyond ASCII
// stays raw UTF-8.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendMember(std::string& out, const char* indent, const char* key, const std::string& value,
                  bool last) {
    out += indent;
    AppendQuoted(out, key);
    out += " : ";
    AppendQuoted(out, value);
    out += last ? "\n" : ",\n";
}
} // namespace

wxString ProjectInfo::MakeInfoFilePath(const wxString& path) {
    if (path.empty())
        return InfoFileName;
    // Through the file system's own bytes: a folder name that is not UTF-8
    // must not be taken for a file.
    const std::filesystem::path folder = ToPath(path);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return FromPath(folder / ToPath(InfoFileName));
    return path;
}

void ProjectInfo::Clear() {
    projectname.clear();
    location.clear();
    object.clear();
    customer.clear();
    operator_.clear();
    comment.clear();
    creationDate = wxDateTime();
}

wxString ProjectInfo::GetCreationDateText() const {
    if (!creationDate.IsValid())
        return wxString();
    return creationDate.FormatISODate() + " " + creationDate.FormatISOTime();
}

bool ProjectInfo::Read(const wxString& path) {
    const wxString file = MakeInfoFilePath(path);
    const std::filesystem::path fsPath = ToPath(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(fsPath, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
    if (error || size > MaxInfoFileBytes) {
        Log::Stream(Log::error, "Project")
            << "\"" << fsPath.string() << "\" is not a project information file";
        return false;
    }
    std::ifstream in(fsPath, std::ios::binary);
    if (!in)
        return false;
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size)
        return false;
    // The document ends at the first NUL byte, as a C string would.
    text.resize(std::min(text.find('\0'), text.size()));

    bool legacyForm = false;
    if (!Parse(text, legacyForm))
        return false;
    if (legacyForm && CopyFileVerified(fsPath, fsPath.parent_path() / BackupFileName))
        Write(file);
    return true;
}

bool ProjectInfo::Parse(const std::string& text) {
    bool legacyForm = false;
    return Parse(text, legacyForm);
}

bool ProjectInfo::Parse(const std::string& text, bool& legacyForm) {
    Json::Value root;
    // Comments allowed, as the classic reader with all features read them.
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    if (!ParseJson(builder, text, root) || !(root.isObject() || root.isNull()))
        return false;
    const Json::Value& rootView = root;
    if (ReadText(rootView["ProjectInfo"]) != "Sensing" || ReadText(rootView["Product"]) != "KD 700")
        return false;

    const std::array<wxString*, CreationDate> texts = {&projectname, &location,  &object,
                                                       &customer,    &operator_, &comment};
    // Stores one value; false when it cannot be read as a text.
    auto assign = [&](Field field, const Json::Value& value, bool parseEmptyDate) {
        const std::optional<std::string> utf8 = ReadText(value);
        if (!utf8)
            return false;
        wxString trimmed = wxString::FromUTF8(utf8->data(), utf8->size());
        trimmed.Trim(true).Trim(false);
        if (field != CreationDate) {
            *texts[field] = trimmed;
        } else if (parseEmptyDate || !trimmed.empty()) {
            wxDateTime date;
            wxString::const_iterator end;
            if (date.ParseFormat(trimmed, DateFormat, &end) && end == trimmed.end())
                creationDate = date;
        }
        return true;
    };

    const Json::Value& info = rootView["Info"];
    legacyForm = info.isArray() || info.isNull();
    if (legacyForm) {
        for (const Json::Value& element : info) {
            if (!element.isObject())
                return false;
            for (int field = 0; field < FieldCount; ++field) {
                if (element.isMember(FieldKeys[field])) {
                    if (!assign(static_cast<Field>(field), element[FieldKeys[field]], true))
                        return false;
                    break;
                }
            }
        }
        return true;
    }
    if (!info.isObject())
        return false;
    for (int field = 0; field < FieldCount; ++field) {
        if (!assign(static_cast<Field>(field), info[FieldKeys[field]], false))
            return false;
    }
    return true;
}

// The layout of jsoncpp's styled writer: keys in byte order, three blanks per
// level, one final line feed.
std::string ProjectInfo::Render() const {
    const std::array<std::pair<const char*, std::string>, FieldCount> members = {{
        {"Comment", ToUtf8(comment)},
        {"CreationDate", ToUtf8(creationDate.Format(DateFormat))},
        {"Customer", ToUtf8(customer)},
        {"Location", ToUtf8(location)},
        {"Object", ToUtf8(object)},
        {"Operator", ToUtf8(operator_)},
        {"Projectname", ToUtf8(projectname)},
    }};
    std::string out = "{\n   \"Info\" : {\n";
    for (std::size_t i = 0; i < members.size(); ++i)
        AppendMember(out, "      ", members[i].first, members[i].second, i + 1 == members.size());
    out += "   },\n";
    AppendMember(out, "   ", "Product", "KD 700", false);
    AppendMember(out, "   ", "ProjectInfo", "Sensing", true);
    out += "}\n";
    return out;
}

bool ProjectInfo::Write(const wxString& path) {
    if (!creationDate.IsValid()) {
        creationDate = wxDateTime::Now();
        creationDate.SetMillisecond(0);
    }
    const std::string text = Render();
    const std::string target = ToPath(MakeInfoFilePath(path)).string();
    const std::string error = WriteWholeFile(target, text);
    if (!error.empty())
        Log::Stream(Log::error, "Project") << error;
    return error.empty();
}
