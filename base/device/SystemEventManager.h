#pragma once

// The process-wide device watcher. This first form knows no drives yet: it
// keeps the calls of the program's start-up and timers in place and counts
// the drive scans they ask for.
class SystemEventManager {
public:
    // Made on first use.
    static SystemEventManager& GetInstance();

    // The first drive scan.
    void Start();
    bool IsStarted() const { return started_; }
    // Looks for removable drives and prepared devices; none are found yet.
    void CheckDrives();
    int GetCheckCount() const { return checks_; }

private:
    bool started_ = false;
    int checks_ = 0;
};
