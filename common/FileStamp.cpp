#include "common/FileStamp.h"

#include <sys/stat.h>

namespace {
std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp Stamp(const struct stat& state) {
    return {static_cast<std::uint64_t>(state.st_dev), static_cast<std::uint64_t>(state.st_ino),
            static_cast<std::int64_t>(state.st_size), Nanoseconds(state.st_mtim)};
}
} // namespace

FileStamp FileStamp::Of(const std::string& path) {
    struct stat state {};
    return ::stat(path.c_str(), &state) == 0 ? Stamp(state) : FileStamp();
}

FileStamp FileStamp::OfOpenFile(int descriptor) {
    struct stat state {};
    return ::fstat(descriptor, &state) == 0 ? Stamp(state) : FileStamp();
}
