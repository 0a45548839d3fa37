#include "common/DiskRoom.h"

#include <fcntl.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace {
std::string NoRoom(const std::filesystem::path& path, std::uint64_t bytes, const std::string& why) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return "Not enough space on \"" + folder.string() + "\" for \"" + path.filename().string() + "\" (" +
           std::to_string(bytes) + " bytes): " + why;
}
} // namespace

std::string ReserveDiskRoom(int fd, const std::filesystem::path& path, std::uint64_t bytes) {
    // Asked first because where the file system cannot reserve, the C library
    // does it by writing into every block, which would fill the disk before it
    // fails.
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) == 0) {
        const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
        if (free < bytes)
            return NoRoom(path, bytes, std::to_string(free) + " bytes free");
    }
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    if (error == 0)
        return {};
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return NoRoom(path, bytes, std::strerror(error));
    return "Cannot write \"" + path.string() + "\": " + std::strerror(error);
}
