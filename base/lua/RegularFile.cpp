#include "base/lua/RegularFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace Lua {
namespace {

// File systems whose files are the running kernel's controls rather than
// stored bytes: reading or writing them acts on processes, devices or the
// machine.
bool IsKernelFileSystem(const struct statfs& info) {
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
        return true;
    default:
        return false;
    }
}

FileRefusal RefusalOf(const struct stat& state, const struct statfs& fileSystem) {
    if (!S_ISREG(state.st_mode))
        return FileRefusal::NotRegular;
    return IsKernelFileSystem(fileSystem) ? FileRefusal::KernelFile : FileRefusal::None;
}

// The folder that holds the entry path names.
std::string FolderOf(const char* path) {
    const std::string text(path);
    const std::size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : text.substr(0, slash);
}

} // namespace

const char* RefusalText(FileRefusal refusal) {
    switch (refusal) {
    case FileRefusal::NotRegular:
        return "not a regular file";
    case FileRefusal::KernelFile:
        return "a file of the kernel, not open to scripts";
    default:
        return "";
    }
}

FileDescriptor OpenRegularFile(const char* path, int flags, FileRefusal& refusal) {
    refusal = FileRefusal::None;
    // A look before opening spares a device the open itself; the checks on
    // the open file below hold even if the entry changed in between.
    struct stat state {};
    struct statfs fileSystem {};
    if (::stat(path, &state) == 0 && ::statfs(path, &fileSystem) == 0 &&
        (refusal = RefusalOf(state, fileSystem)) != FileRefusal::None)
        return FileDescriptor();
    const bool truncate = (flags & O_TRUNC) != 0;
    // Not blocking: a pipe put in place meanwhile must not hold the open.
    FileDescriptor file(::open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        return file;
    if (::fstat(file.Get(), &state) != 0 || ::fstatfs(file.Get(), &fileSystem) != 0)
        return FileDescriptor();
    if ((refusal = RefusalOf(state, fileSystem)) != FileRefusal::None)
        return FileDescriptor();
    const int status = ::fcntl(file.Get(), F_GETFL);
    if (status < 0 || ::fcntl(file.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return FileDescriptor();
    if (truncate && ::ftruncate(file.Get(), 0) != 0)
        return FileDescriptor();
    return file;
}

FileRefusal RefusedReadPath(const char* path) {
    struct stat state {};
    struct statfs fileSystem {};
    if (::stat(path, &state) != 0 || ::statfs(path, &fileSystem) != 0)
        return FileRefusal::None;
    return RefusalOf(state, fileSystem);
}

FileRefusal RefusedEntry(const char* path) {
    struct stat state {};
    if (::lstat(path, &state) != 0)
        return FileRefusal::None;
    if (S_ISCHR(state.st_mode) || S_ISBLK(state.st_mode) || S_ISFIFO(state.st_mode) ||
        S_ISSOCK(state.st_mode))
        return FileRefusal::NotRegular;
    struct statfs fileSystem {};
    if (::statfs(FolderOf(path).c_str(), &fileSystem) == 0 && IsKernelFileSystem(fileSystem))
        return FileRefusal::KernelFile;
    return FileRefusal::None;
}

} // namespace Lua
