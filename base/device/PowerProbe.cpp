#include "base/device/PowerProbe.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string ReadValue(const fs::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// -1 for anything but a whole number from 0 to 100.
int ReadPercent(const fs::path& file) {
    const std::string text = ReadValue(file);
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 100)
        return -1;
    return value;
}

} // namespace

int ClassifyPower(const PowerStatus& status) {
    if (!status.hasBattery)
        return 0;
    if (status.externalPower)
        return status.charging ? 2 : 1;
    if (status.critical)
        return 3;
    if (status.percent < 0 || status.percent > 66)
        return 6;
    if (status.percent > 33)
        return 5;
    return 4;
}

std::optional<PowerStatus> SystemPowerProbe::Read() {
    const fs::path folder = fs::path(probeRoot_.empty() ? "/" : probeRoot_) / "sys/class/power_supply";
    std::error_code error;
    std::vector<fs::path> supplies;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        supplies.push_back(entry->path());
    if (error)
        return std::nullopt;
    std::sort(supplies.begin(), supplies.end());

    PowerStatus status;
    for (const fs::path& supply : supplies) {
        const std::string type = ReadValue(supply / "type");
        if (type == "Mains" || type == "USB") {
            status.externalPower = status.externalPower || ReadValue(supply / "online") == "1";
            continue;
        }
        if (type != "Battery" || status.hasBattery || ReadValue(supply / "scope") == "Device" ||
            ReadValue(supply / "present") == "0")
            continue;
        status.hasBattery = true;
        status.charging = ReadValue(supply / "status") == "Charging";
        status.percent = ReadPercent(supply / "capacity");
        status.critical =
            ReadValue(supply / "capacity_level") == "Critical" || (status.percent >= 0 && status.percent < 5);
    }
    return status;
}
