#include "base/project/StagedCopy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// A file's bytes mapped for reading, unmapped when it goes.
class MappedFile {
public:
    MappedFile(int file, std::size_t size) : size_(size) {
        if (size_ > 0)
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file, 0);
        if (data_ != MAP_FAILED && size_ > 0)
            ::madvise(data_, size_, MADV_SEQUENTIAL);
    }
    ~MappedFile() {
        if (data_ != MAP_FAILED && size_ > 0)
            ::munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool IsOk() const { return size_ == 0 || data_ != MAP_FAILED; }
    const void* Data() const { return data_; }

private:
    std::size_t size_;
    void* data_ = MAP_FAILED;
};

// True when both files hold the same size bytes.
bool SameContent(int first, int second, std::size_t size) {
    const MappedFile a(first, size);
    const MappedFile b(second, size);
    return a.IsOk() && b.IsOk() && (size == 0 || std::memcmp(a.Data(), b.Data(), size) == 0);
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
    std::vector<char> buffer(ChunkBytes);
    if (done < sourceState.st_size) {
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
