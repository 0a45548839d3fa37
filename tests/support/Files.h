#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace KdTest {

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The names of a folder's entries, sorted, so that a test compares the whole
// listing at once: a file left beside the expected ones shows.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

} // namespace KdTest
