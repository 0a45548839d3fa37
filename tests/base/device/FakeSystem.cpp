#include "tests/base/device/FakeSystem.h"

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace DeviceTest {

namespace {
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
} // namespace

FakeSystem::FakeSystem() { WriteMountinfo(); }

void FakeSystem::AddBlockDevice(const std::string& number, const std::string& sysPath,
                                const std::string& removable) {
    const fs::path node = Root() / "sys/devices" / sysPath;
    fs::create_directories(node);
    if (!removable.empty())
        WriteFile(node / "removable", removable + "\n");
    fs::create_directories(Root() / "sys/dev/block");
    // As in sysfs: a relative link from /sys/dev/block into /sys/devices.
    fs::create_directory_symlink(fs::path("../../devices") / sysPath, Root() / "sys/dev/block" / number);
}

fs::path FakeSystem::MakeMountPoint(const std::string& name) const {
    const fs::path folder = Root() / "mnt" / name;
    fs::create_directories(folder);
    return folder;
}

void FakeSystem::AddMountLine(const std::string& line) {
    mountinfo_ += line + "\n";
    WriteMountinfo();
}

void FakeSystem::AddMount(const std::string& number, const std::string& mountRoot,
                          const std::string& escapedMountPoint) {
    const int id = nextId_++;
    AddMountLine(std::to_string(id) + " 1 " + number + " " + mountRoot + " " + escapedMountPoint +
                 " rw,nosuid shared:" + std::to_string(id) + " - vfat /dev/x rw");
}

void FakeSystem::ClearMounts() {
    mountinfo_.clear();
    WriteMountinfo();
}

void FakeSystem::AddLabel(const std::string& escapedLabel, const std::string& device, bool dangling) {
    fs::create_directories(Root() / "dev/disk/by-label");
    if (!dangling)
        WriteFile(Root() / "dev" / device, "");
    fs::create_symlink(fs::path("../..") / device, Root() / "dev/disk/by-label" / escapedLabel);
}

void FakeSystem::AddSupply(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& attributes) {
    const fs::path folder = Root() / "sys/class/power_supply" / name;
    fs::create_directories(folder);
    for (const auto& [file, value] : attributes)
        WriteFile(folder / file, value + "\n");
}

void FakeSystem::WriteMountinfo() const { WriteFile(Root() / "proc/self/mountinfo", mountinfo_); }

std::string Escape(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == ' ')
            escaped += "\\040";
        else if (c == '\\')
            escaped += "\\134";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace DeviceTest
