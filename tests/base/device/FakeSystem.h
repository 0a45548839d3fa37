#pragma once

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace DeviceTest {

// A folder tree that stands for /proc/self/mountinfo, /sys and /dev of a
// machine: the tests add block devices and mounts, then point a probe at it.
class FakeSystem {
public:
    FakeSystem();
    const std::filesystem::path& Root() const { return folder_.Path(); }
    std::string RootText() const { return folder_.Path().string(); }

    // A block device "major:minor" whose sysfs node lies at sysPath below
    // /sys/devices; removable is written into the node unless empty.
    void AddBlockDevice(const std::string& number, const std::string& sysPath, const std::string& removable);
    // A folder of the tree to mount, created.
    std::filesystem::path MakeMountPoint(const std::string& name) const;
    // A mountinfo line; the mount point text is written as given (escapes
    // included).
    void AddMountLine(const std::string& line);
    void AddMount(const std::string& number, const std::string& mountRoot,
                  const std::string& escapedMountPoint);
    void ClearMounts();
    // A by-label link (escaped name) to /dev/<device>; the device node is made
    // unless dangling.
    void AddLabel(const std::string& escapedLabel, const std::string& device, bool dangling = false);
    // A power supply folder with the given attribute files.
    void AddSupply(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& attributes);

private:
    void WriteMountinfo() const;

    KdTest::TempFolder folder_{"kd-device"};
    std::string mountinfo_;
    int nextId_ = 20;
};

std::string Escape(const std::string& text);

} // namespace DeviceTest
