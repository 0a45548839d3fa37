#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>

// Paths are wxString in the project model and UTF-8 for the file system and
// the scan-file library; these convert without the process locale.
inline std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

inline std::filesystem::path ToPath(const wxString& text) { return std::filesystem::path(ToUtf8(text)); }

inline wxString FromPath(const std::filesystem::path& path) {
    const std::string utf8 = path.string();
    return wxString::FromUTF8(utf8.data(), utf8.size());
}
