#pragma once

#include "common/Exception.h"

#include <wx/strconv.h>
#include <wx/string.h>

#include <filesystem>
#include <string>
#include <string_view>

// Paths are wxString in the project model and UTF-8 for the file system and
// the scan-file library; these convert without the process locale.
inline std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// File names on Linux are bytes, not always UTF-8 (a stick written elsewhere,
// an old Latin-1 folder). Such bytes are carried through wxString as
// private-use characters and come back unchanged, so that a path never turns
// into another one, least of all into an empty, relative one. The GUI toolkit
// gives wx's own file functions (wxConvFileName) the same mapping at start; a
// console program sets it to this converter.
inline wxMBConv& PathConverter() {
    static wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}

// Throws Exception for a text that names no path (a lone surrogate).
inline std::filesystem::path ToPath(const wxString& text) {
    const wxScopedCharBuffer bytes = text.mb_str(PathConverter());
    if (bytes.length() == 0 && !text.empty())
        throw Exception("\"" + ToUtf8(text) + "\" is no file name");
    return std::filesystem::path(std::string(bytes.data(), bytes.length()));
}

// Throws Exception for a path that would not come back unchanged (one that
// holds the private-use characters themselves).
inline wxString FromPath(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    const wxString text(bytes.data(), PathConverter(), bytes.size());
    const wxScopedCharBuffer back = text.mb_str(PathConverter());
    if (std::string_view(back.data(), back.length()) != bytes)
        throw Exception("The file name \"" + bytes + "\" cannot be handled");
    return text;
}
