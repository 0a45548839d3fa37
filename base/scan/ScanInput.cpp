#include "base/scan/ScanInput.h"

#include "common/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace HDF {
namespace {
[[noreturn]] void NotRegular(const std::string& path) {
    throw Exception("\"" + path + "\" is not a regular file");
}
} // namespace

FileDescriptor OpenScanInput(const std::string& path) {
    // A look before opening spares a device the open itself.
    struct stat state {};
    if (::stat(path.c_str(), &state) == 0 && !S_ISREG(state.st_mode))
        NotRegular(path);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen())
        throw Exception("Cannot open \"" + path + "\": " + std::strerror(errno));
    if (::fstat(file.Get(), &state) != 0)
        throw Exception("Cannot open \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(state.st_mode))
        NotRegular(path);
    return file;
}

std::string OpenedPath(const FileDescriptor& file) { return "/proc/self/fd/" + std::to_string(file.Get()); }

std::size_t ReadScanInput(const FileDescriptor& file, const std::string& path, char* buffer,
                          std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t read = ::pread(file.Get(), buffer + done, size - done, static_cast<off_t>(done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw Exception("Cannot read \"" + path + "\": " + std::strerror(errno));
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    return done;
}

} // namespace HDF
