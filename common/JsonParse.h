#pragma once

#include <json/reader.h>

#include <memory>
#include <string>
#include <string_view>

// The deepest nesting of arrays and objects accepted in any JSON text the
// program reads: project information, scan settings with the camera, tolerance
// functions, overlays, the kernel configuration. jsoncpp recurses once per
// level and throws beyond its limit.
constexpr int JsonNestingLimit = 1000;

// Parses text in the dialect set in builder under the common nesting limit.
// False, with the parser's message in errors, for a text that does not parse;
// root then holds what the parser built before the error, or null for a text
// nested too deep. Never throws. Header-only, so that the processing library
// reads its configuration the same way.
inline bool ParseJson(Json::CharReaderBuilder builder, std::string_view text, Json::Value& root,
                      std::string* errors = nullptr) {
    builder["stackLimit"] = JsonNestingLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string messages;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &messages);
    } catch (const Json::Exception& error) {
        root = Json::Value();
        messages = error.what();
    }
    if (errors)
        *errors = messages;
    return parsed;
}
