#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace KdTest {

// A small tmpfs over a folder for a scope, so that a write runs out of space;
// mounting needs root and a machine that allows it (IsMounted).
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool IsMounted() const { return mounted_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// Mounts a SmallDisk into disk when one is wanted; false when it is wanted
// but cannot be mounted, which is a test failure in CI.
bool MountSmallDiskIfWanted(std::optional<SmallDisk>& disk, bool wanted, const std::filesystem::path& folder,
                            const std::string& size);

// Runs work in a child process whose files may grow to limit bytes, with
// SIGXFSZ ignored so that a write past the limit fails as one on a full disk
// does; true when the child ended normally and work gave true.
bool RunWithFileSizeLimit(rlim_t limit, const std::function<bool()>& work);

} // namespace KdTest
