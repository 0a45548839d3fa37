#pragma once

#include "common/FileDescriptor.h"

#include <chrono>
#include <functional>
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

    // While one lives, a writer on its thread that finds the file held by
    // another calls waiting before every further try, so that a window can
    // say what the writer waits for; when waiting returns false the writer
    // gives up at once. Without one a writer waits silently. The one it
    // replaced comes back afterwards.
    class WaitScope {
    public:
        using Waiting = std::function<bool()>;
        explicit WaitScope(Waiting waiting);
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

        // Whether the writer is to go on waiting.
        static bool KeepWaiting();

    private:
        Waiting waiting_;
        WaitScope* previous_;
    };

    // Throws Exception when the file cannot be opened for writing, or when
    // another writer still holds it after wait or once the thread's wait
    // scope gave up.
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
