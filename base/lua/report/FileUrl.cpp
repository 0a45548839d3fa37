/*
 * Converts between file paths and file URLs and works out relative and sibling paths, by text
 * alone apart from asking for the current folder. Paths are normalised before they are escaped or
 * compared, so two spellings of one path give the same result.
 */
#include "base/lua/report/FileUrl.h"

#include "common/TextEncoders.h"

#include <filesystem>

namespace MIME {
namespace {

namespace fs = std::filesystem;

constexpr char FileScheme[] = "file://";
// The array's size counts the closing null character, so one is taken off, leaving 7.
constexpr std::size_t FileSchemeLength = sizeof FileScheme - 1;

fs::path Normalise(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal(); }

// The folder an (empty) file name is taken in.
fs::path FolderOf(const std::string& path) {
    return path.empty() ? fs::current_path() : Normalise(path).parent_path();
}

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string EscapeUrlPath(const std::string& path) {
    constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        if (IsUnreserved(c) || c == '/') {
            out += c;
        } else {
            // Without the cast a byte above 127 could be negative and index outside the digits.
            // "é" is the bytes C3 A9 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 15];
        }
    }
    return out;
}

std::string ToFileUrl(const std::string& path) {
    return FileScheme + EscapeUrlPath(Normalise(path).string());
}

std::string FileUrlToPath(const std::string& url) {
    std::string path = url;
    if (url.compare(0, FileSchemeLength, FileScheme) == 0) {
        path = url.substr(FileSchemeLength);
    } else if (const auto scheme = url.find("://"); scheme != std::string::npos) {
        const auto pathStart = url.find('/', scheme + 3);
        path = pathStart == std::string::npos ? std::string() : url.substr(pathStart);
    } else {
        return PercentDecode(url);
    }
    // The cut comes before decoding, so a "?" that belongs to the name, written "%3F", is kept.
    return PercentDecode(path.substr(0, path.find_first_of("?#")));
}

std::string MakeRelativePath(const std::string& base, const std::string& path) {
    return Normalise(path).lexically_relative(FolderOf(base)).string();
}

std::string ReplaceFileName(const std::string& path, const std::string& other) {
    return (FolderOf(path) / fs::path(other).filename()).lexically_normal().string();
}

} // namespace MIME
