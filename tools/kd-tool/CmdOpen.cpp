#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/StderrVtkOut.h"

#include "base/model/Model.h"
#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"
#include "common/Log.h"
#include "common/LogWriter.h"

#include <json/json.h>
#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <wx/image.h>

#include <iostream>
#include <stdexcept>

// Opens a scan the way the program does, in a model without windows, and
// prints what opening decided: time base, spacing, placement and sizes.
namespace {
class StderrWriter : public Log::Writer {
public:
    void Clear() override {}
    bool IsReady() const override { return true; }

protected:
    void Write(const Log::Msg& msg) override {
        // Debug records reach standard error through the writer's debug output.
        if (msg.level.ToInt() != Log::debug)
            Log::FormatLine(std::cerr, msg);
    }
};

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

const char* const Usage = "usage: open FILE [--read-only] [--preview OUT.bmp [--edge N]] [--snapshot]";

// The stored preview of an edge (0 is the whole picture) as a BMP file.
bool WritePreview(const Model& model, int edge, const std::string& path) {
    const wxImage preview = model.GetPreviewImage(edge);
    if (!preview.IsOk()) {
        std::cerr << "the scan has no preview of edge " << edge << "\n";
        return false;
    }
    return preview.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP);
}

int Run(const KdTool::Arguments& arguments) {
    bool readOnly = false;
    bool snapshot = false;
    std::string file;
    std::string previewPath;
    int previewEdge = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--read-only")
            readOnly = true;
        else if (argument == "--snapshot")
            snapshot = true;
        else if (argument == "--preview" && hasValue)
            previewPath = arguments[++i];
        else if (argument == "--edge" && hasValue)
            previewEdge = std::stoi(arguments[++i]);
        else if (file.empty() && argument.rfind("--", 0) != 0)
            file = argument;
        else
            throw std::invalid_argument(Usage);
    }
    if (file.empty() || (snapshot && readOnly))
        throw std::invalid_argument(Usage);
    Log::RegisterLevels();
    Log::SetWriter(std::make_shared<StderrWriter>(), false);

    OpenedModel model;
    model.SetRenderingEnabled(false, false);
    vtkNew<KdTool::StderrVtkOut> output;
    vtkOutputWindow::SetInstance(output);
    model.OpenScan(file, readOnly);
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
    int status = 0;
    if (snapshot) {
        out["snapshot"] = model.AddSnapshot();
        if (out["snapshot"].asInt() < 0 || !scan->WriteUserSettings())
            status = 1;
    }
    if (!previewPath.empty() && !WritePreview(model, previewEdge, previewPath))
        status = 1;
    std::cout << out.toStyledString();
    vtkOutputWindow::SetInstance(nullptr);
    return status;
}

const KdTool::Command::Registration registration{
    "open",
    {"FILE [--read-only] [--preview OUT.bmp [--edge N]] [--snapshot]",
     "opens a scan in a model without windows and prints its placement and 2D layout as JSON; --preview "
     "writes the stored preview of an edge (0, the whole picture, by default) as BMP, --snapshot adds a "
     "snapshot of the settings to the file and saves",
     Run}};
} // namespace
