#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/model/Model.h"
#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"

#include <json/json.h>
#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include <iostream>
#include <memory>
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

Json::Value Pair(double a, double b) {
    Json::Value out(Json::arrayValue);
    out.append(a);
    out.append(b);
    return out;
}

// The model with its 2D lines in reach, so that their end points can be
// printed as the scene holds them.
class OpenedModel : public Model {
public:
    // Name and end points (horizontal, vertical) of every 2D line.
    Json::Value Lines() const {
        Json::Value out;
        const std::pair<const char*, const Line3D*> lines[] = {
            {"cursorX", cursorLineX_.get()},   {"cursorY", cursorLineY_.get()},
            {"slabUpperX", slabUpperX_.get()}, {"slabLowerX", slabLowerX_.get()},
            {"slabUpperY", slabUpperY_.get()}, {"slabLowerY", slabLowerY_.get()},
            {"surfaceX", surfaceLineX_.get()}, {"surfaceY", surfaceLineY_.get()}};
        for (const auto& [name, line] : lines) {
            auto* data = vtkPolyData::SafeDownCast(line->GetActor()->GetMapper()->GetInput());
            Json::Value ends(Json::arrayValue);
            for (vtkIdType i = 0; i < 2; ++i) {
                const double* p = data->GetPoint(i);
                ends.append(Pair(p[1], p[2]));
            }
            out[name] = ends;
        }
        return out;
    }
};

// What the 2D layout started from, what it computed and where the scene's
// objects ended up.
Json::Value Layout(const OpenedModel& model) {
    Json::Value inputs;
    Vec3 size, spacing;
    model.GetScanSize(size);
    model.GetScanObjectsX()->GetSpacing(spacing);
    inputs["scanSize"] = Triple(size.data());
    inputs["sampleDistance"] = spacing[1];
    inputs["scanOffsetX"] = model.GetScanOffsetX();
    inputs["totalDepthOffset"] = model.GetTotalDepthOffset();
    inputs["stageShiftX"] = model.GetScanObjectsX()->GetStageDepthShift();
    inputs["stageShiftY"] = model.GetScanObjectsY()->GetStageDepthShift();
    inputs["quickScan"] = model.IsQuickScan();
    inputs["maxVisibleDepth"] = model.GetMaxVisibleDepth();
    inputs["cursor"] =
        Triple(std::array<double, 3>{model.GetCursorX(), model.GetCursorY(), model.GetCursorZ()}.data());

    const Layout2D& l = model.Get2DLayout();
    Json::Value quantities;
    for (const auto& [name, value] : {std::pair{"g", l.g},
                                      {"a", l.a},
                                      {"d", l.d},
                                      {"e", l.e},
                                      {"f", l.f},
                                      {"h", l.h},
                                      {"k", l.k},
                                      {"m0", l.m0},
                                      {"m", l.m}})
        quantities[name] = value;

    const ScaleSet& scales = model.GetScaleSet();
    Json::Value rulers;
    const std::pair<const char*, const Scale*> all[] = {
        {"quickScanDepth", &scales.quickScanDepth},
        {"quickScanLength", &scales.quickScanLength},
        {"topView", &scales.topView},
        {"imageScanDepthHorizontal", &scales.imageScanDepthHorizontal},
        {"imageScanDepthVertical", &scales.imageScanDepthVertical},
        {"depth", &scales.depth}};
    for (const auto& [name, scale] : all)
        rulers[name] = Triple(scale->GetAssembly()->GetPosition());

    Json::Value out;
    out["inputs"] = inputs;
    out["quantities"] = quantities;
    out["lines"] = model.Lines();
    out["rulers"] = rulers;
    out["sectionImageX"] = Triple(model.GetCutPlane2DActorX()->GetPosition());
    out["sectionImageY"] = Triple(model.GetCutPlane2DActorY()->GetPosition());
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
    KdTool::HeadlessScan session(file, readOnly, std::make_unique<OpenedModel>());
    auto& model = static_cast<OpenedModel&>(session.GetModel());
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
    out["layout"] = Layout(model);
    std::cout << out.toStyledString();
    return 0;
}

const KdTool::Command::Registration registration{
    "open",
    {"FILE [--read-only]",
     "opens a scan in a model without windows and prints its placement and 2D layout as JSON", Run}};
} // namespace
