#include "tools/kd-tool/InputFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace KdTool {

void RequireRegularFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("\"" + path + "\" is not a regular file");
}

} // namespace KdTool
