#include "base/project/StagedCopy.h"

#include "common/FileDescriptor.h"
#include "common/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t ChunkBytes = 1 << 20;
// Large enough that the kernel copies at full speed, small enough that a
// progress report comes several times a second from a slow stick.
constexpr std::size_t KernelChunkBytes = 16 << 20;

// Fills the buffer from the offset unless the file ends first; the count
// read, -1 on error.
ssize_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(file, buffer + done, size - done, static_cast<off_t>(offset + done));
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

bool WriteAt(int file, const char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(file, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Copies length bytes at offset in the kernel where the file systems allow
// it, else through the buffer; the count copied, 0 when the source ended
// early, -1 on error.
ssize_t CopyChunk(int source, int copy, std::size_t length, std::uint64_t offset, char* buffer,
                  bool& inKernel) {
    while (inKernel) {
        auto in = static_cast<loff_t>(offset);
        auto out = static_cast<loff_t>(offset);
        const ssize_t moved = ::copy_file_range(source, &in, copy, &out, length, 0);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved > 0)
            return moved;
        inKernel = false;
    }
    const std::size_t part = std::min(length, ChunkBytes);
    const ssize_t got = ReadAt(source, buffer, part, offset);
    if (got <= 0)
        return got;
    return WriteAt(copy, buffer, static_cast<std::size_t>(got), offset) ? got : -1;
}

// True when both files hold the same size bytes. Read in chunks into two
// buffers rather than mapped: mapping a whole scan costs a page fault per
// page, which dominated the copy on virtual machines.
bool SameContent(int first, int second, std::uint64_t size, char* buffers) {
    char* const a = buffers;
    char* const b = a + ChunkBytes;
    for (std::uint64_t offset = 0; offset < size; offset += ChunkBytes) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(ChunkBytes, size - offset));
        if (ReadAt(first, a, length, offset) != static_cast<ssize_t>(length) ||
            ReadAt(second, b, length, offset) != static_cast<ssize_t>(length) ||
            std::memcmp(a, b, length) != 0)
            return false;
    }
    return true;
}
std::string ReadFailure(const fs::path& source, int error) {
    return "Cannot read \"" + source.string() + "\": " + std::strerror(error);
}
} // namespace

StagedCopy::StagedCopy(const fs::path& source, const fs::path& target, const Progress& progress)
    : source_(source), file_(target) {
    const FileDescriptor sourceFile(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!sourceFile.IsOpen()) {
        Fail(ReadFailure(source_, errno));
        return;
    }
    if (!file_.IsOpen()) {
        Fail(file_.Error());
        return;
    }
    ready_ =
        Write(sourceFile.Get(), ::fileno(file_.Stream()), progress) && (file_.Close() || Fail(file_.Error()));
}

bool StagedCopy::Fail(std::string what) {
    error_ = std::move(what);
    return false;
}

bool StagedCopy::Write(int sourceFile, int copyFile, const Progress& progress) {
    struct stat sourceState {};
    if (::fstat(sourceFile, &sourceState) != 0)
        return Fail(ReadFailure(source_, errno));
    if (!S_ISREG(sourceState.st_mode))
        return Fail("Cannot copy \"" + source_.string() + "\": not a regular file");
    const auto size = static_cast<std::uint64_t>(sourceState.st_size);
    if (!file_.Reserve(size)) {
        Log::Stream(Log::error, "Copy") << file_.Error();
        return Fail(file_.Error());
    }
    // Left unset: clearing them cost as much as the comparison.
    const auto buffers = std::make_unique_for_overwrite<char[]>(2 * ChunkBytes);
    bool inKernel = true;
    for (std::uint64_t done = 0; done < size;) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(KernelChunkBytes, size - done));
        const ssize_t copied = CopyChunk(sourceFile, copyFile, length, done, buffers.get(), inKernel);
        if (copied < 0)
            return Fail("Cannot copy \"" + source_.string() + "\": " + std::strerror(errno));
        if (copied == 0)
            return Fail("Cannot copy \"" + source_.string() + "\": it ended before its size");
        done += static_cast<std::uint64_t>(copied);
        if (progress && !progress(done, size))
            return Fail("The copy of \"" + source_.string() + "\" was stopped");
    }
    // The disk writes the copy while it is compared, so that the sync of the
    // commit finds little left to wait for.
    static_cast<void>(::sync_file_range(copyFile, 0, 0, SYNC_FILE_RANGE_WRITE));
    // FAT keeps no modes; the copy is then as the drive makes it.
    static_cast<void>(::fchmod(copyFile, sourceState.st_mode & 07777));
    struct stat copyState {};
    if (::fstat(copyFile, &copyState) == 0 && copyState.st_size == sourceState.st_size &&
        SameContent(sourceFile, copyFile, size, buffers.get()))
        return true;
    return Fail("Cannot copy \"" + source_.string() + "\": the copy differs from it");
}

bool StagedCopy::Commit(AtomicFile::Sync sync) {
    if (!ready_)
        return false;
    ready_ = false;
    return file_.Commit(sync) || Fail(file_.Error());
}

StagingFolder::StagingFolder(const fs::path& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

bool StagingFolder::SyncFiles() const { return folder_.IsOpen() && ::syncfs(folder_.Get()) == 0; }

void StagingFolder::SyncEntries() const {
    if (folder_.IsOpen())
        ::fsync(folder_.Get());
}

bool CopyFileVerified(const fs::path& source, const fs::path& target, const StagedCopy::Progress& progress) {
    StagedCopy copy(source, target, progress);
    return copy.Commit();
}
