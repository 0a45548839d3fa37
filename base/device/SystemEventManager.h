#pragma once

#include "base/device/DriveProbe.h"
#include "base/device/PowerProbe.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class wxTimer;

// The process-wide watcher of what changes outside the program: which
// removable drives are mounted, which of them are prepared device drives (a
// "Projects" folder in their root), and the state of the PC's battery. Its
// one-second tick scans the drives and checks the power, because Linux sends
// the program no device-change messages; listeners hear of a current drive
// found or lost, of a changed list of prepared drives and of a critical
// battery, always on the GUI thread.
class SystemEventManager {
public:
    // Every notification has an empty default. The order of the slots is
    // kept; the unnamed ones of the design are never fired here.
    class Listener {
    public:
        virtual ~Listener() = 0;
        virtual void OnDriveArrived() {}
        virtual void OnDriveRemoved() {}
        virtual void OnDeviceConnected() {}
        virtual void OnDeviceDisconnected() {}
        virtual void OnDrivesChanged() {}
        virtual void OnPowerLineChanged() {}
        virtual void OnBatteryLow() {}
        virtual void OnBatteryCharging() {}
        virtual void OnBatteryFull() {}
        virtual void OnBatteryCritical() {}
    };

    // The one watcher, over the system probes below $KD_PROBE_ROOT.
    static SystemEventManager& GetInstance();

    SystemEventManager(std::unique_ptr<DriveProbe> drives, std::unique_ptr<PowerProbe> power);
    ~SystemEventManager();
    SystemEventManager(const SystemEventManager&) = delete;
    SystemEventManager& operator=(const SystemEventManager&) = delete;

    // A test swaps what the watcher looks at; the state found so far stays.
    void SetProbes(std::unique_ptr<DriveProbe> drives, std::unique_ptr<PowerProbe> power);

    // One scan, one tick at once, then a tick every 1000 ms.
    void Start();
    // The main window stops the ticks when it closes, so that nothing is
    // scanned while its panels go away.
    void Stop();
    bool IsRunning() const;

    // One tick: a drive scan, then a power check.
    void Notify();
    void CheckDrives();
    void CheckPower();

    void AddListener(Listener* listener) { listeners_.insert(listener); }
    void RemoveListener(Listener* listener) { listeners_.erase(listener); }

    const std::vector<std::string>& GetPreparedDrives() const { return preparedDrives_; }
    const std::string& GetCurrentDrive() const { return currentDrive_; }
    int GetPowerState() const { return powerState_; }
    // The label of the removable drive mounted at root, as the last scan saw
    // it; empty when it has none.
    std::string GetDriveLabel(const std::string& root) const;
    // True when path is the mount point of a removable drive (the same
    // folder, however it is spelt).
    bool IsRemovableRoot(const std::string& path) const;

private:
    void Fire(void (Listener::*notification)());

    std::unique_ptr<DriveProbe> driveProbe_;
    std::unique_ptr<PowerProbe> powerProbe_;
    std::unique_ptr<wxTimer> timer_;
    std::set<Listener*> listeners_;
    std::vector<MountedDrive> drives_;
    std::vector<std::string> preparedDrives_;
    std::string currentDrive_;
    int powerState_ = 0;
    bool batteryCriticalNotified_ = false;
};
