#include "base/project/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t ChunkBytes = 1 << 20;

// Closes a descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// Fills the buffer unless the file ends first; the count read, -1 on error.
ssize_t ReadFully(int file, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int file, const char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(file, buffer + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Fills the buffer from the offset unless the file ends first; the count
// read, -1 on error.
ssize_t ReadFullyAt(int file, char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(file, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// True when both files hold the same size bytes. Read in chunks into two
// buffers rather than mapped: mapping a whole scan costs a page fault per
// page, which dominated the copy on virtual machines.
bool SameContent(int first, int second, std::size_t size) {
    // Left unset: clearing them cost as much as the comparison.
    const auto buffers = std::make_unique_for_overwrite<char[]>(2 * ChunkBytes);
    char* const a = buffers.get();
    char* const b = a + ChunkBytes;
    for (std::size_t offset = 0; offset < size; offset += ChunkBytes) {
        const std::size_t length = std::min(ChunkBytes, size - offset);
        if (ReadFullyAt(first, a, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length) ||
            ReadFullyAt(second, b, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length) ||
            std::memcmp(a, b, length) != 0)
            return false;
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsOpen())
        ::fsync(directory.Get());
}
} // namespace

StagedCopy::StagedCopy(const fs::path& source, const fs::path& targetFolder) {
    const FileDescriptor sourceFile(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!sourceFile.IsOpen())
        return;
    std::string pattern = (targetFolder / ".kdcopy-XXXXXX").string();
    const FileDescriptor copyFile(::mkstemp(pattern.data()));
    if (!copyFile.IsOpen())
        return;
    temporary_ = pattern;
    ready_ = Write(sourceFile.Get(), copyFile.Get());
}

bool StagedCopy::Write(int sourceFile, int copyFile) {
    struct stat sourceState {};
    if (::fstat(sourceFile, &sourceState) != 0 || !S_ISREG(sourceState.st_mode))
        return false;
    // In the kernel where the file systems allow it, else through a buffer.
    off_t done = 0;
    while (done < sourceState.st_size) {
        const ssize_t moved = ::copy_file_range(sourceFile, nullptr, copyFile, nullptr,
                                                static_cast<std::size_t>(sourceState.st_size - done), 0);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += moved;
    }
    if (done < sourceState.st_size) {
        std::vector<char> buffer(ChunkBytes);
        if (::lseek(sourceFile, done, SEEK_SET) != done || ::lseek(copyFile, done, SEEK_SET) != done)
            return false;
        for (;;) {
            const ssize_t got = ReadFully(sourceFile, buffer.data(), buffer.size());
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (!WriteFully(copyFile, buffer.data(), static_cast<std::size_t>(got)))
                return false;
        }
    }
    // FAT keeps no modes; the copy is then as the drive makes it.
    static_cast<void>(::fchmod(copyFile, sourceState.st_mode & 07777));
    struct stat copyState {};
    if (::fsync(copyFile) != 0 || ::fstat(copyFile, &copyState) != 0 ||
        copyState.st_size != sourceState.st_size)
        return false;
    return SameContent(sourceFile, copyFile, static_cast<std::size_t>(sourceState.st_size));
}

StagedCopy::~StagedCopy() {
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool StagedCopy::Commit(const fs::path& target) {
    if (!ready_ || ::rename(temporary_.c_str(), target.c_str()) != 0)
        return false;
    temporary_.clear();
    ready_ = false;
    SyncFolder(target.parent_path());
    return true;
}

bool CopyFileVerified(const fs::path& source, const fs::path& target) {
    StagedCopy copy(source, target.parent_path());
    return copy.IsReady() && copy.Commit(target);
}
