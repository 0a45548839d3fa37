/*
 * Makes one temporary folder for the process in the user's cache folder and removes it at normal
 * exit. The static Folder in PrivateTempDir does both, through its constructor and destructor.
 */
#include "base/project/PrivateTempDir.h"

#include "common/Log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::filesystem::path CacheFolder() {
    // A relative XDG_CACHE_HOME is passed over in favour of HOME, as it would depend on the
    // working directory.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return cache;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".cache";
    return {};
}

// Owns the folder for the process's lifetime; the destructor of this static
// object runs at normal exit.
class Folder {
public:
    Folder() {
        const std::filesystem::path cache = CacheFolder();
        if (cache.empty()) {
            Log::Stream(Log::error, "TempDir") << "no cache folder: neither XDG_CACHE_HOME nor HOME is set";
            return;
        }
        const std::filesystem::path parent = cache / "TPX";
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        ::chmod(parent.c_str(), 0700);
        // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards
        // holds the real name.
        std::string pattern = (parent / "tmp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            Log::Stream(Log::error, "TempDir")
                << "cannot make a folder in \"" << parent.string() << "\": " << std::strerror(errno);
            return;
        }
        // Set only on success; an empty path tells the destructor to remove nothing.
        path_ = pattern;
    }
    ~Folder() {
        std::error_code error;
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
} // namespace

std::filesystem::path PrivateTempDir() {
    // Constructed once, so a failure is not retried: later calls return the same empty path.
    static const Folder folder;
    return folder.Path();
}
