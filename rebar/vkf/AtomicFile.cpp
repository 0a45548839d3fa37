#include "rebar/vkf/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace VKF {

AtomicFile::AtomicFile(const std::string& target) : target_(target) {
    // The new file is made exclusively, so an existing file of the same name
    // (or a link planted there) is never written through.
    for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
        temporary_ = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        file_ = StdioFile(::fdopen(fd, "w+b"));
        if (!file_.IsOpen()) {
            ::close(fd);
            ::unlink(temporary_.c_str());
            break;
        }
    }
    if (!file_.IsOpen()) {
        temporary_.clear();
    }
}

AtomicFile::~AtomicFile() {
    file_.Close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

bool AtomicFile::Commit() {
    if (!file_.IsOpen()) {
        return false;
    }
    bool ok = std::fflush(file_.Get()) == 0 && ::fsync(::fileno(file_.Get())) == 0;
    ok = file_.Close() && ok;
    if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    return false;
}

} // namespace VKF
