#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"

#include <json/json.h>

#include <iostream>
#include <stdexcept>

// Opens a scan the way the program does, in a model without windows, and
// prints what opening decided: time base, spacing, placement and sizes.
namespace {
Json::Value Triple(const double* v) {
    Json::Value out(Json::arrayValue);
    for (int i = 0; i < 3; ++i)
        out.append(v[i]);
    return out;
}

int Run(const KdTool::Arguments& arguments) {
    bool readOnly = false;
    std::string file;
    for (const auto& argument : arguments) {
        if (argument == "--read-only")
            readOnly = true;
        else if (file.empty())
            file = argument;
        else
            throw std::invalid_argument("usage: open FILE [--read-only]");
    }
    if (file.empty())
        throw std::invalid_argument("usage: open FILE [--read-only]");
    KdTool::HeadlessScan session(file, readOnly);
    Model& model = session.GetModel();
    const auto scan = model.GetCurrentScan();

    Json::Value out;
    out["kind"] = static_cast<int>(scan->scanKind);
    out["quickScan"] = model.IsQuickScan();
    out["sampleTime"] = model.GetSampleTime();
    Vec3 spacing;
    model.ComputeSpacing(spacing);
    out["spacing"] = Triple(spacing.data());
    out["scanOffsetX"] = model.GetScanOffsetX();
    out["scanOffsetY"] = model.GetScanOffsetY();
    Vec3 originX, originY;
    model.GetOrigins(originX, originY);
    out["originX"] = Triple(originX.data());
    out["originY"] = Triple(originY.data());
    double cone[3];
    model.GetStartPointPosition(cone);
    out["cone"] = Triple(cone);
    Json::Value corners(Json::arrayValue);
    for (const auto& corner : model.GetDirectionMarkCorners())
        corners.append(Triple(corner.data()));
    out["directionMark"] = corners;
    out["aScansX"] = static_cast<Json::UInt64>(scan->xSweeps.GetAScanCount());
    out["aScansY"] = static_cast<Json::UInt64>(scan->ySweeps.GetAScanCount());
    out["startPoint"] = static_cast<int>(scan->startPoint);
    out["hasScanData"] = model.HasScanData();
    std::cout << out.toStyledString();
    return 0;
}

const KdTool::Command::Registration registration{
    "open",
    {"FILE [--read-only]", "opens a scan in a model without windows and prints its placement as JSON", Run}};
} // namespace
