#include "tests/support/Paths.h"

namespace KdTest {

namespace {

std::string Below(std::string folder, std::string_view relative) {
    if (!relative.empty())
        folder.append("/").append(relative);
    return folder;
}

} // namespace

std::string SourcePath(std::string_view relative) { return Below(KD_SOURCE_DIR, relative); }

std::string BuildPath(std::string_view relative) { return Below(KD_BINARY_DIR, relative); }

} // namespace KdTest
