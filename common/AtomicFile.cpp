#include "common/AtomicFile.h"

#include "common/DiskRoom.h"
#include "common/FileDescriptor.h"
#include "common/StaleTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {
namespace fs = std::filesystem;

constexpr int CreateAttempts = 16;
constexpr std::size_t SuffixDigits = 16;

// ".<16 hex digits>.tmp", as the constructor names its files.
bool IsTemporarySuffix(std::string_view suffix) {
    if (suffix.size() != SuffixDigits + 5 || !suffix.starts_with('.') || !suffix.ends_with(".tmp"))
        return false;
    const std::string_view digits = suffix.substr(1, SuffixDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Without this the new name may still be only in memory after a power cut
// although the file's bytes are on the disk: the old file comes back then,
// which a save may leave, so a folder that cannot be synced is no failure.
void SyncFolder(const fs::path& folder) {
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen())
        ::fsync(directory.Get());
}

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }
} // namespace

AtomicFile::AtomicFile(const fs::path& target) : target_(target) {
    RemoveStaleTemporaries(target, IsTemporarySuffix);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        fs::path candidate = target;
        candidate += suffix;
        // Exclusive, so that a file or a link planted under the name is never
        // written through.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        temporary_ = std::move(candidate);
        stream_ = StdioFile(::fdopen(fd, "w+b"));
        if (stream_.IsOpen())
            return;
        const int error = errno;
        ::close(fd);
        Fail("Cannot create a file beside " + Quoted(target_), error);
        return;
    }
    const int error = errno;
    Fail("Cannot create a file beside " + Quoted(target_), error);
}

AtomicFile::~AtomicFile() {
    stream_.Close();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool AtomicFile::Reserve(std::uint64_t bytes) {
    if (!stream_.IsOpen())
        return false;
    const std::string error = ReserveDiskRoom(::fileno(stream_.Get()), target_, bytes);
    if (error.empty())
        return true;
    Fail(error, 0);
    return false;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (!stream_.IsOpen())
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.Get()) == bytes.size())
        return true;
    const int error = errno;
    Fail("Cannot write " + Quoted(target_), error);
    return false;
}

bool AtomicFile::Close() {
    if (!stream_.IsOpen())
        return !temporary_.empty();
    // A write that failed earlier leaves the stream's error flag, and errno
    // may tell of something else by now.
    if (std::ferror(stream_.Get())) {
        Fail("Cannot write " + Quoted(target_), 0);
        return false;
    }
    if (std::fflush(stream_.Get()) != 0 || !stream_.Close()) {
        const int error = errno;
        Fail("Cannot write " + Quoted(target_), error);
        return false;
    }
    return true;
}

// Through a new descriptor, the stream being closed: the kernel reports a
// failed write-back of the file to it all the same.
bool AtomicFile::SyncFile() {
    if (const FileDescriptor file(::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
        file.IsOpen() && ::fsync(file.Get()) == 0)
        return true;
    const int error = errno;
    Fail("Cannot write " + Quoted(target_), error);
    return false;
}

bool AtomicFile::Commit(Sync sync) {
    if (!Close() || (sync == Sync::Own && !SyncFile()))
        return false;
    // A rename puts the file in place of whatever the entry is; over a device
    // or a pipe (a user may pick "/dev/null" as a target) that would replace
    // the node itself, for every other program too.
    struct stat entry {};
    if (::lstat(target_.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        Fail("Cannot replace " + Quoted(target_) + ": not a regular file", 0);
        return false;
    }
    // A file the user keeps private, or made read-only, stays so.
    if (struct stat replaced{}; ::stat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
                                ::chmod(temporary_.c_str(), replaced.st_mode & 07777) != 0) {
        const int error = errno;
        Fail("Cannot replace " + Quoted(target_), error);
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Fail("Cannot replace " + Quoted(target_), error);
        return false;
    }
    temporary_.clear();
    if (sync == Sync::Own)
        SyncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
    return true;
}

bool AtomicFile::CommitWrittenByName(const std::string& libraryError, Sync sync) {
    if (temporary_.empty())
        return false;
    if (!libraryError.empty()) {
        Fail("Cannot write " + Quoted(target_) + ": " + libraryError, 0);
        return false;
    }
    struct stat written {};
    if (::stat(temporary_.c_str(), &written) != 0) {
        const int error = errno;
        Fail("Cannot write " + Quoted(target_), error);
        return false;
    }
    if (written.st_size == 0) {
        Fail("Cannot write " + Quoted(target_) + ": the writer left the file empty", 0);
        return false;
    }
    return Commit(sync);
}

void AtomicFile::Fail(const std::string& what, int error) {
    error_ = what + (error != 0 ? ": " + std::string(std::strerror(error)) : std::string());
    stream_.Close();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string WriteWholeFile(const fs::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (file.IsOpen() && file.Write(bytes) && file.Commit())
        return {};
    return file.Error();
}
