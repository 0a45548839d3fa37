#include "base/scan/FileStamp.h"

#include <sys/stat.h>

namespace HDF {
namespace {
std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

FileStamp FileStamp::Of(const std::string& path) {
    struct stat state {};
    if (::stat(path.c_str(), &state) != 0)
        return FileStamp();
    return {static_cast<std::uint64_t>(state.st_dev), static_cast<std::uint64_t>(state.st_ino),
            static_cast<std::int64_t>(state.st_size), Nanoseconds(state.st_mtim)};
}

} // namespace HDF
