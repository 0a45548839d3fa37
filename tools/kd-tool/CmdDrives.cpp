#include "tools/kd-tool/Command.h"

#include "base/device/SystemEventManager.h"
#include "common/JsonText.h"

#include <iostream>
#include <stdexcept>

// Prints what the device watcher sees: the removable drives with their
// labels, the prepared ones among them and the power state, read below
// $KD_PROBE_ROOT when it is set.
namespace {

int Run(const KdTool::Arguments& arguments) {
    if (!arguments.empty())
        throw std::invalid_argument("usage: drives");
    const std::string probeRoot = ProbeRootFromEnvironment();
    SystemDriveProbe probe(probeRoot);
    SystemEventManager watcher(std::make_unique<SystemDriveProbe>(probeRoot),
                               std::make_unique<SystemPowerProbe>(probeRoot));
    watcher.CheckDrives();
    watcher.CheckPower();
    Json::Value out;
    out["removable"] = Json::Value(Json::arrayValue);
    for (const MountedDrive& drive : probe.ListDrives()) {
        if (!drive.removable)
            continue;
        Json::Value json;
        json["root"] = drive.root;
        json["device"] = drive.device;
        json["label"] = drive.label;
        out["removable"].append(json);
    }
    out["prepared"] = Json::Value(Json::arrayValue);
    for (const std::string& root : watcher.GetPreparedDrives())
        out["prepared"].append(root);
    out["current"] = watcher.GetCurrentDrive();
    out["power"] = watcher.GetPowerState();
    std::cout << ToStyledJson(out);
    return 0;
}

const KdTool::Command::Registration registration{
    "drives", {"", "prints the removable drives, the prepared ones and the power state as JSON", Run}};
} // namespace
