#include "base/device/SystemEventManager.h"

#include "tests/base/device/FakeSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// The drives the test says are mounted; folders of a temporary tree stand
// for their roots.
class ListedDrives : public DriveProbe {
public:
    explicit ListedDrives(std::vector<MountedDrive>& drives) : drives_(drives) {}
    std::vector<MountedDrive> ListDrives() override { return drives_; }

private:
    std::vector<MountedDrive>& drives_;
};

class FixedPower : public PowerProbe {
public:
    explicit FixedPower(std::optional<PowerStatus>& status) : status_(status) {}
    std::optional<PowerStatus> Read() override { return status_; }

private:
    std::optional<PowerStatus>& status_;
};

// Writes what it hears, in order, into one shared log.
class LoggingListener : public SystemEventManager::Listener {
public:
    LoggingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnDriveArrived() override { log_.push_back(name_ + " arrived"); }
    void OnDriveRemoved() override { log_.push_back(name_ + " removed"); }
    void OnDrivesChanged() override { log_.push_back(name_ + " changed"); }
    void OnBatteryCritical() override { log_.push_back(name_ + " critical"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class Watcher : public testing::Test {
protected:
    Watcher() : manager(std::make_unique<ListedDrives>(drives), std::make_unique<FixedPower>(power)) {
        manager.AddListener(&listener);
    }

    // A removable drive, prepared when asked.
    std::string Drive(const std::string& name, bool prepared, bool removable = true) {
        const fs::path root = folder.Path(name);
        fs::create_directories(root);
        if (prepared)
            fs::create_directories(root / "Projects");
        drives.push_back({root.string(), name, removable, ""});
        return root.string();
    }

    std::vector<std::string> Scan() {
        log.clear();
        manager.CheckDrives();
        return log;
    }

    KdTest::TempFolder folder{"kd-watcher"};
    std::vector<MountedDrive> drives;
    std::optional<PowerStatus> power;
    std::vector<std::string> log;
    LoggingListener listener{"panel", log};
    SystemEventManager manager;
};

using Log = std::vector<std::string>;

TEST_F(Watcher, NoRemovableDriveFiresNothing) {
    Drive("disk", true, false);
    EXPECT_EQ(Scan(), Log{});
    EXPECT_TRUE(manager.GetPreparedDrives().empty());
    EXPECT_EQ(manager.GetCurrentDrive(), "");
}

TEST_F(Watcher, TwoDrivesInOneScanTheFirstBecomesCurrent) {
    const std::string e = Drive("e", true);
    Drive("f-plain", false);
    const std::string g = Drive("g", true);
    EXPECT_EQ(Scan(), (Log{"panel arrived", "panel changed"}));
    EXPECT_EQ(manager.GetPreparedDrives(), (std::vector<std::string>{e, g}));
    EXPECT_EQ(manager.GetCurrentDrive(), e);
    EXPECT_EQ(Scan(), Log{});
}

TEST_F(Watcher, UnpluggingTheCurrentDriveMakesTheNextCurrent) {
    Drive("e", true);
    const std::string g = Drive("g", true);
    Scan();
    drives.erase(drives.begin());
    EXPECT_EQ(Scan(), (Log{"panel removed", "panel arrived", "panel changed"}));
    EXPECT_EQ(manager.GetCurrentDrive(), g);
    EXPECT_EQ(manager.GetPreparedDrives(), std::vector<std::string>{g});
    drives.clear();
    EXPECT_EQ(Scan(), (Log{"panel removed", "panel changed"}));
    EXPECT_EQ(manager.GetCurrentDrive(), "");
}

TEST_F(Watcher, ProjectsMadeLaterIsReportedByTheNextScan) {
    const std::string e = Drive("e", false);
    EXPECT_EQ(Scan(), Log{});
    fs::create_directory(fs::path(e) / "Projects");
    EXPECT_EQ(Scan(), (Log{"panel arrived", "panel changed"}));
    // The current drive stays while mounted, though no longer prepared.
    fs::remove(fs::path(e) / "Projects");
    EXPECT_EQ(Scan(), Log{"panel changed"});
    EXPECT_EQ(manager.GetCurrentDrive(), e);
}

TEST_F(Watcher, ListenersAreToldInPointerOrderOnceAndCanBeRemoved) {
    LoggingListener listeners[2] = {{"first", log}, {"second", log}};
    manager.AddListener(&listeners[1]);
    manager.AddListener(&listeners[0]);
    manager.AddListener(&listeners[0]);
    manager.AddListener(nullptr);
    manager.RemoveListener(&listener);
    Drive("e", true);
    EXPECT_EQ(Scan(), (Log{"first arrived", "second arrived", "first changed", "second changed"}));
    manager.RemoveListener(&listeners[0]);
    manager.RemoveListener(&listeners[1]);
    drives.clear();
    EXPECT_EQ(Scan(), Log{});
}

TEST_F(Watcher, CriticalBatteryIsToldOnceAndAgainAfterLeaving) {
    const auto tick = [&](std::optional<PowerStatus> status) {
        power = status;
        log.clear();
        manager.CheckPower();
        return log;
    };
    const PowerStatus critical{true, false, false, true, 3};
    const PowerStatus half{true, false, false, false, 50};
    EXPECT_EQ(tick(critical), Log{"panel critical"});
    EXPECT_EQ(manager.GetPowerState(), 3);
    EXPECT_EQ(tick(critical), Log{});
    // An unreadable status keeps the state, so no second notification.
    EXPECT_EQ(tick(std::nullopt), Log{});
    EXPECT_EQ(manager.GetPowerState(), 3);
    EXPECT_EQ(tick(half), Log{});
    EXPECT_EQ(manager.GetPowerState(), 5);
    EXPECT_EQ(tick(critical), Log{"panel critical"});
}

TEST_F(Watcher, RemovableRootIsDecidedByTheFileSystem) {
    const std::string e = Drive("e", false);
    Drive("disk", false, false);
    const struct {
        std::string path;
        bool removable;
    } cases[] = {{e, true},
                 {e + "/", true},
                 {folder.Path().string() + "/./e", true},
                 {folder.Path("disk").string(), false},
                 {(fs::path(e) / "sub").string(), false},
                 {folder.Path("missing").string(), false}};
    fs::create_directory(fs::path(e) / "sub");
    for (const auto& c : cases)
        EXPECT_EQ(manager.IsRemovableRoot(c.path), c.removable) << c.path;
}

TEST(SystemEventManagerProbes, ReadsTheTreeOfTheProbeRoot) {
    DeviceTest::FakeSystem system;
    system.AddBlockDevice("8:17", "pci0000:00/usb2/2-1/host6/block/sdb/sdb1", "0");
    const fs::path stick = system.MakeMountPoint("stick one");
    fs::create_directory(stick / "Projects");
    system.AddMount("8:17", "/", DeviceTest::Escape(stick.string()));
    system.AddLabel("KD\\x20700", "sdb1");
    SystemEventManager manager(std::make_unique<SystemDriveProbe>(system.RootText()),
                               std::make_unique<SystemPowerProbe>(system.RootText()));
    manager.CheckDrives();
    EXPECT_EQ(manager.GetPreparedDrives(), std::vector<std::string>{stick.string()});
    EXPECT_EQ(manager.GetDriveLabel(stick.string()), "KD 700");
    system.ClearMounts();
    manager.CheckDrives();
    EXPECT_TRUE(manager.GetPreparedDrives().empty());
    EXPECT_EQ(manager.GetCurrentDrive(), "");
}

} // namespace
