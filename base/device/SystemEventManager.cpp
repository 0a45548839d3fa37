#include "base/device/SystemEventManager.h"

#include <wx/timer.h>

#include <algorithm>
#include <filesystem>

namespace {
namespace fs = std::filesystem;

constexpr int kTickMilliseconds = 1000;

class Ticker : public wxTimer {
public:
    explicit Ticker(SystemEventManager& manager) : manager_(manager) {}
    void Notify() override { manager_.Notify(); }

private:
    SystemEventManager& manager_;
};

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(fs::path(a), fs::path(b), error) && !error;
}

} // namespace

SystemEventManager::Listener::~Listener() = default;

SystemEventManager& SystemEventManager::GetInstance() {
    static SystemEventManager manager(std::make_unique<SystemDriveProbe>(ProbeRootFromEnvironment()),
                                      std::make_unique<SystemPowerProbe>(ProbeRootFromEnvironment()));
    return manager;
}

SystemEventManager::SystemEventManager(std::unique_ptr<DriveProbe> drives, std::unique_ptr<PowerProbe> power)
    : driveProbe_(std::move(drives)), powerProbe_(std::move(power)) {}

SystemEventManager::~SystemEventManager() = default;

void SystemEventManager::SetProbes(std::unique_ptr<DriveProbe> drives, std::unique_ptr<PowerProbe> power) {
    driveProbe_ = std::move(drives);
    powerProbe_ = std::move(power);
}

void SystemEventManager::Start() {
    CheckDrives();
    Notify();
    if (!timer_)
        timer_ = std::make_unique<Ticker>(*this);
    timer_->Start(kTickMilliseconds, wxTIMER_CONTINUOUS);
}

void SystemEventManager::Stop() {
    if (timer_)
        timer_->Stop();
}

bool SystemEventManager::IsRunning() const { return timer_ && timer_->IsRunning(); }

void SystemEventManager::Notify() {
    CheckDrives();
    CheckPower();
}

void SystemEventManager::Fire(void (Listener::*notification)()) {
    // A listener may remove itself (or another) while it is told.
    const std::set<Listener*> listeners = listeners_;
    for (Listener* listener : listeners)
        if (listener && listeners_.count(listener))
            (listener->*notification)();
}

void SystemEventManager::CheckDrives() {
    drives_ = driveProbe_->ListDrives();
    const bool currentMounted = std::any_of(drives_.begin(), drives_.end(),
                                            [&](const MountedDrive& d) { return d.root == currentDrive_; });
    if (!currentDrive_.empty() && !currentMounted) {
        Fire(&Listener::OnDriveRemoved);
        currentDrive_.clear();
    }
    std::vector<std::string> prepared;
    for (const MountedDrive& drive : drives_) {
        std::error_code error;
        if (!drive.removable || !fs::is_directory(fs::path(drive.root) / "Projects", error))
            continue;
        prepared.push_back(drive.root);
        if (currentDrive_.empty()) {
            currentDrive_ = drive.root;
            Fire(&Listener::OnDriveArrived);
        }
    }
    if (prepared != preparedDrives_) {
        preparedDrives_ = std::move(prepared);
        Fire(&Listener::OnDrivesChanged);
    }
}

void SystemEventManager::CheckPower() {
    if (const std::optional<PowerStatus> status = powerProbe_->Read())
        powerState_ = ClassifyPower(*status);
    if (powerState_ != 3) {
        batteryCriticalNotified_ = false;
    } else if (!batteryCriticalNotified_) {
        batteryCriticalNotified_ = true;
        Fire(&Listener::OnBatteryCritical);
    }
}

std::string SystemEventManager::GetDriveLabel(const std::string& root) const {
    for (const MountedDrive& drive : drives_)
        if (drive.root == root)
            return drive.label;
    return {};
}

bool SystemEventManager::IsRemovableRoot(const std::string& path) const {
    const std::vector<MountedDrive> drives = driveProbe_->ListDrives();
    return std::any_of(drives.begin(), drives.end(),
                       [&](const MountedDrive& d) { return d.removable && SameFolder(d.root, path); });
}
