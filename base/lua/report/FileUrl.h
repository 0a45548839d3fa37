#pragma once

#include <string>

// Paths and the file URLs that name the parts of a web archive. Paths are
// UTF-8; normalising makes them absolute and removes "." and ".." by their
// text only: no variable is expanded and no link is followed.
namespace MIME {

// "file://" and the normalised path, every byte except the unreserved URL
// characters and "/" percent-escaped, so that FileUrlToPath gives the path
// back whatever its name holds.
std::string ToFileUrl(const std::string& path);

// The path of the URL, percent-escapes decoded; for "file://" everything
// after it up to a query or fragment. Text without a scheme is taken as a
// path.
std::string FileUrlToPath(const std::string& url);

// The path relative to the folder of base; an empty base stands for a file
// in the current folder.
std::string MakeRelativePath(const std::string& base, const std::string& path);

// The path with its file name replaced by the one of other, normalised; an
// empty path stands for a file in the current folder.
std::string ReplaceFileName(const std::string& path, const std::string& other);

// Percent-escapes every byte except the unreserved URL characters and "/".
std::string EscapeUrlPath(const std::string& path);

} // namespace MIME
