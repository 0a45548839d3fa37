#pragma once

#include <memory>
#include <string>
#include <vector>

// One mounted file system as the device watcher sees it: its mount point
// takes the place of a drive letter's root.
struct MountedDrive {
    std::string root;   // the mount point
    std::string device; // the kernel's name of the block device ("sdb1"), empty when it has none
    bool removable = false;
    std::string label; // the volume label, empty when it has none
};

// Which file systems are mounted. A test hands the watcher its own probe or
// points the system probe at a folder tree that imitates /proc, /sys and /dev.
class DriveProbe {
public:
    virtual ~DriveProbe() = default;
    // Every mounted file-system root, each device once, ordered by mount point
    // (byte order).
    virtual std::vector<MountedDrive> ListDrives() = 0;
};

// Reads /proc/self/mountinfo, sysfs and /dev/disk/by-label below a root
// folder ("" for the real ones). Lines and nodes it cannot make sense of are
// skipped: they describe nothing the watcher could use.
class SystemDriveProbe : public DriveProbe {
public:
    explicit SystemDriveProbe(std::string probeRoot) : probeRoot_(std::move(probeRoot)) {}
    std::vector<MountedDrive> ListDrives() override;

private:
    std::string probeRoot_;
};

// "\040" and the other three-digit octal escapes of mountinfo; false for a
// backslash that starts no such escape.
bool DecodeOctalEscapes(const std::string& text, std::string& decoded);
// "\x20" and the other two-digit hex escapes of udev's link names; false for
// a backslash that starts no such escape.
bool DecodeHexEscapes(const std::string& text, std::string& decoded);

// The folder below which the system probes read: $KD_PROBE_ROOT when set,
// else "" (the real system).
std::string ProbeRootFromEnvironment();
