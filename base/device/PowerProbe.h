#pragma once

#include <optional>
#include <string>

// What the power supplies report, reduced to what the watcher classifies.
struct PowerStatus {
    bool hasBattery = false;
    bool externalPower = false; // a mains or USB supply is online
    bool charging = false;
    bool critical = false;
    int percent = -1; // -1 when the battery does not tell
};

// The watcher's power state: 0 no battery, 1 on external power, 2 on external
// power and charging, 3 critical, 6 above 66 % (or unknown), 5 above 33 %,
// 4 otherwise.
int ClassifyPower(const PowerStatus& status);

class PowerProbe {
public:
    virtual ~PowerProbe() = default;
    // Empty when the status cannot be read; the watcher then keeps its state.
    virtual std::optional<PowerStatus> Read() = 0;
};

// Reads /sys/class/power_supply below a root folder ("" for the real one).
// The first system battery in name order decides; device batteries (a
// mouse's, a headset's) are not the PC's.
class SystemPowerProbe : public PowerProbe {
public:
    explicit SystemPowerProbe(std::string probeRoot) : probeRoot_(std::move(probeRoot)) {}
    std::optional<PowerStatus> Read() override;

private:
    std::string probeRoot_;
};
