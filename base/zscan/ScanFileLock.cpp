#include "base/zscan/ScanFileLock.h"

#include "common/Exception.h"
#include "common/Progress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace HDF {
namespace {
using Clock = std::chrono::steady_clock;

// How often a waiting writer asks again; a rewrite takes far longer.
constexpr std::chrono::milliseconds PollInterval{10};

// The program's one way to stop a wait is the Esc key, which its message
// names.
constexpr const char* WaitStep = "Waiting for another program or window that is writing this scan.\n"
                                 "Press Esc to stop waiting: nothing is saved, your changes are kept.";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Failure(const std::string& path, const char* what) {
    return Quoted(path) + " " + what + ": " + std::strerror(errno);
}

FileDescriptor OpenForWriting(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.IsOpen())
        throw Exception(Failure(path, "cannot be opened for writing"));
    return file;
}

// Whether the lock was taken; false while another writer holds it.
bool TryLock(int fd, const std::string& path) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw Exception(Failure(path, "cannot be locked"));
}

// Whether the path still names the open file, which a writer that held the
// lock before may have replaced by a new one.
bool NamesFile(const std::string& path, int fd) {
    struct stat open = {};
    struct stat named = {};
    if (::fstat(fd, &open) != 0 || ::stat(path.c_str(), &named) != 0)
        throw Exception(Failure(path, "cannot be found"));
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

ScanFileLock::ScanFileLock(const std::string& path, std::chrono::milliseconds wait)
    : file_(OpenForWriting(path)) {
    const Clock::time_point deadline = Clock::now() + wait;
    bool waiting = false;
    for (;;) {
        if (TryLock(file_.Get(), path)) {
            if (NamesFile(path, file_.Get()))
                return;
            file_ = OpenForWriting(path);
        } else if (Clock::now() >= deadline) {
            throw Exception(Quoted(path) +
                            " is being changed by another program or window; nothing was saved, try again.");
        } else if (!std::exchange(waiting, true)) {
            Progress::Report(WaitStep, 0.0);
        } else if (Progress::Cancelled()) {
            throw Exception(Quoted(path) +
                            " is being changed by another program or window; the wait for it was given up, "
                            "nothing was saved.");
        } else {
            std::this_thread::sleep_for(PollInterval);
        }
    }
}

std::optional<ScanFileLock> ScanFileLock::OfReplaced(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return std::optional<ScanFileLock>(std::in_place, path);
}

} // namespace HDF
