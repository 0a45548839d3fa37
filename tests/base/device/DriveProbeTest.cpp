#include "base/device/DriveProbe.h"

#include "tests/base/device/FakeSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using DeviceTest::Escape;
using DeviceTest::FakeSystem;

const char* const kUsbStick = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
const char* const kSdCard = "pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0";
const char* const kFixedDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";

TEST(EscapeDecoding, TableOfTexts) {
    struct Case {
        const char* name;
        const char* text;
        bool octalOk;
        const char* octal;
        bool hexOk;
        const char* hex;
    };
    const Case cases[] = {
        {"plain", "/media/stick", true, "/media/stick", true, "/media/stick"},
        {"blank", "/media/my\\040stick", true, "/media/my stick", false, ""},
        {"backslash", "a\\134b", true, "a\\b", false, ""},
        {"hex blank", "MY\\x20STICK", false, "", true, "MY STICK"},
        {"cut short", "a\\04", false, "", false, ""},
        {"not octal", "a\\089", false, "", false, ""},
        {"not hex", "a\\xZZ", false, "", false, ""},
        {"trailing backslash", "a\\", false, "", false, ""},
    };
    for (const Case& c : cases) {
        std::string decoded;
        EXPECT_EQ(DecodeOctalEscapes(c.text, decoded), c.octalOk) << c.name;
        if (c.octalOk) {
            EXPECT_EQ(decoded, c.octal) << c.name;
        }
        EXPECT_EQ(DecodeHexEscapes(c.text, decoded), c.hexOk) << c.name;
        if (c.hexOk) {
            EXPECT_EQ(decoded, c.hex) << c.name;
        }
    }
}

TEST(SystemDriveProbe, FindsRemovableMountsInMountPointOrderWithLabels) {
    FakeSystem system;
    // The stick's disk says 0 (as many do); its USB host makes it removable.
    system.AddBlockDevice("8:17", std::string(kUsbStick) + "/sdb1", "0");
    system.AddBlockDevice("179:1", std::string(kSdCard) + "/mmcblk0p1", "");
    system.AddBlockDevice("8:1", std::string(kFixedDisk) + "/sda1", "0");
    system.AddBlockDevice("8:33", "virtual/block/sdc", "1");
    const auto stick = system.MakeMountPoint("my stick");
    const auto card = system.MakeMountPoint("card");
    const auto disk = system.MakeMountPoint("disk");
    const auto bind = system.MakeMountPoint("bind");
    const auto floppy = system.MakeMountPoint("z-floppy");
    system.AddMount("8:17", "/", Escape(stick.string()));
    system.AddMount("8:1", "/", Escape(disk.string()));
    // A bind mount of a folder of the stick, and the stick once more.
    system.AddMount("8:17", "/DCIM", Escape(bind.string()));
    system.AddMount("8:17", "/", Escape(bind.string()));
    system.AddMount("179:1", "/", Escape(card.string()));
    system.AddMount("8:33", "/", Escape(floppy.string()));
    // Junk: short, no separator, a broken escape, a relative mount point.
    system.AddMountLine("31 1 8:40 / /x");
    system.AddMountLine("32 1 8:41 / /y rw shared:2 vfat /dev/y rw");
    system.AddMountLine("33 1 8:42 / /bad\\09 rw - vfat /dev/z rw");
    system.AddMountLine("34 1 8:43 / relative rw - vfat /dev/z rw");
    system.AddMount("0:52", "/", "/proc-like");
    system.AddLabel("MY\\x20STICK", "sdb1");
    system.AddLabel("GONE", "sdz1", true);
    system.AddLabel("BAD\\x2", "mmcblk0p1");

    SystemDriveProbe probe(system.RootText());
    const std::vector<MountedDrive> drives = probe.ListDrives();
    ASSERT_EQ(drives.size(), 5u);
    // Byte order: "/proc-like" < ".../mnt/card" ... depends on the temp path,
    // so the removable ones are checked in their relative order.
    std::vector<MountedDrive> removable;
    for (const MountedDrive& d : drives)
        if (d.removable)
            removable.push_back(d);
    ASSERT_EQ(removable.size(), 3u);
    EXPECT_EQ(removable[0].root, card.string());
    EXPECT_EQ(removable[0].device, "mmcblk0p1");
    EXPECT_EQ(removable[0].label, "");
    EXPECT_EQ(removable[1].root, stick.string());
    EXPECT_EQ(removable[1].device, "sdb1");
    EXPECT_EQ(removable[1].label, "MY STICK");
    EXPECT_EQ(removable[2].root, floppy.string());
    for (size_t i = 1; i < drives.size(); ++i)
        EXPECT_LT(drives[i - 1].root, drives[i].root);
    const auto fixed =
        std::find_if(drives.begin(), drives.end(), [&](auto& d) { return d.root == disk.string(); });
    ASSERT_NE(fixed, drives.end());
    EXPECT_FALSE(fixed->removable);
}

TEST(SystemDriveProbe, JunkInSysfsAndAMissingTreeGiveNoRemovableDrive) {
    FakeSystem system;
    system.AddBlockDevice("8:1", std::string(kFixedDisk) + "/sda1", "yes please");
    const auto disk = system.MakeMountPoint("disk");
    system.AddMount("8:1", "/", disk.string());
    system.AddMount("8:99", "/", system.MakeMountPoint("nodev").string());
    const std::vector<MountedDrive> drives = SystemDriveProbe(system.RootText()).ListDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_FALSE(drives[0].removable);
    EXPECT_FALSE(drives[1].removable);
    EXPECT_TRUE(SystemDriveProbe((system.Root() / "nothing").string()).ListDrives().empty());
}

} // namespace
