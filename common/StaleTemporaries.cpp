#include "common/StaleTemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace {
// Removes path while holding its lock, so that a writer that opens it at this
// moment is not robbed of a file it has just locked.
void RemoveUnlessLocked(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.c_str());
    ::close(fd);
}
} // namespace

void RemoveStaleTemporaries(const std::filesystem::path& target,
                            const std::function<bool(std::string_view suffix)>& isOurSuffix,
                            std::chrono::seconds minAge) {
    const std::string name = target.filename().string();
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string candidate = entry->path().filename().string();
        if (candidate.size() <= name.size() || !candidate.starts_with(name) ||
            !isOurSuffix(std::string_view(candidate).substr(name.size())))
            continue;
        std::error_code statError;
        if (!entry->is_regular_file(statError) || entry->is_symlink(statError))
            continue;
        const auto changed = entry->last_write_time(statError);
        if (!statError && now - changed > minAge)
            RemoveUnlessLocked(entry->path());
    }
}
