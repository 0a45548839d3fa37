#include "tests/support/CommaLocale.h"
#include "tests/support/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

std::optional<std::locale> CommaDecimalLocale() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(KdTest::BuildPath("test-locales"));
    const char* name = "de_DE.UTF-8";
    if (!fs::exists(folder / name)) {
        // Tests run as parallel processes: each generates into a folder of its
        // own and the first rename wins.
        const fs::path staging = folder / ("staging-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + staging.string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str()); // warnings give a non-zero status
        std::error_code ignored;
        fs::rename(staging, folder / name, ignored);
        fs::remove_all(staging, ignored);
    }
    setenv("LOCPATH", folder.c_str(), 1);
    try {
        std::locale locale(name);
        if (std::use_facet<std::numpunct<char>>(locale).decimal_point() != ',')
            return std::nullopt;
        return locale;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// glibc keeps the search path of a locale loaded through LOCPATH for the rest
// of the process; LeakSanitizer would report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
