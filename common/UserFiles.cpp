#include "common/UserFiles.h"

#include <cstdlib>
#include <system_error>

std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && std::filesystem::path(value).is_absolute())
        return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / fallback;
}

std::filesystem::path FindUserFile(const std::string& name, const std::filesystem::path& programFolder) {
    std::error_code ignored;
    for (const auto& folder : {XdgFolder("XDG_CONFIG_HOME", ".config") / "TPX", programFolder}) {
        const std::filesystem::path file = folder / name;
        if (!folder.empty() && std::filesystem::is_regular_file(file, ignored))
            return file;
    }
    return {};
}

std::filesystem::path ProgramFolder() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::path() : program.parent_path();
}
