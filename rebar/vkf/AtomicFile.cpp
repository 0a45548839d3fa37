#include "rebar/vkf/AtomicFile.h"

#include "common/StaleTemporaries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace VKF {
namespace {
bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// ".tmp<pid>-<attempt>", as the constructor names its files.
bool IsTempSuffix(std::string_view suffix) {
    if (!suffix.starts_with(".tmp"))
        return false;
    const std::string_view rest = suffix.substr(4);
    const std::size_t dash = rest.find('-');
    return dash != std::string_view::npos && IsDigits(rest.substr(0, dash)) &&
           IsDigits(rest.substr(dash + 1));
}
} // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(target) {
    RemoveStaleTemporaries(target, IsTempSuffix);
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
        // Held while the file is written, so that a save to the same target
        // from another process does not take it for a leftover.
        ::flock(fd, LOCK_EX | LOCK_NB);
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
