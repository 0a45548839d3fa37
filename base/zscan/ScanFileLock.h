#pragma once

#include "common/FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>

namespace HDF {

// Keeps the other writers of scan files, in this process or another, from
// changing a scan file while it is held: an exclusive lock on the file, held
// until destruction. A writer waiting while the holder renames a new file over
// the path locks the file that has the name then. Readers are not held back.
// The lock is an open-file-description lock (fcntl), not flock: the HDF5
// library flocks every file it opens, shared for reading, which an exclusive
// flock of the writer's own would refuse.
class ScanFileLock {
public:
    static constexpr std::chrono::seconds DefaultWait{30};

    // A writer that finds the file held by another reports the wait as a
    // step to its thread's reporter, so that a window can say what it waits
    // for, and asks it before every further try whether to stop.
    // Throws Exception when the file cannot be opened for writing, or when
    // another writer still holds it after wait or once the reporter asked to
    // stop.
    explicit ScanFileLock(const std::string& path, std::chrono::milliseconds wait = DefaultWait);

    // For a writer that renames a file of its own over the path: the lock of
    // the file there, or none where no save can be under way (no file, or
    // one that cannot be written). Throws as the constructor.
    static std::optional<ScanFileLock> OfReplaced(const std::string& path);

private:
    // Closing the description releases its lock.
    FileDescriptor file_;
};

} // namespace HDF
