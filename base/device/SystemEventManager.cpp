#include "base/device/SystemEventManager.h"

SystemEventManager& SystemEventManager::GetInstance() {
    static SystemEventManager manager;
    return manager;
}

void SystemEventManager::Start() {
    started_ = true;
    CheckDrives();
}

void SystemEventManager::CheckDrives() { ++checks_; }
