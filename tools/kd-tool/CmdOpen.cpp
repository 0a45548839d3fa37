/*
 * Opens one scan in a windowless model, applies the settings given, optionally saves, and prints
 * the resulting state as JSON. Run checks the arguments first, then goes through changes, save,
 * printing and preview in that order, so the JSON shows the model with the new settings in force.
 * Layout gathers the 2D part of the output from the model, and OpenedModel exists to give it the
 * line end points that the base class keeps to its subclasses. Failures in the arguments are
 * thrown, while failures to save or to write the preview are reported on standard error and give
 * exit code 1.
 */
#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/model/Model.h"
#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"
#include "common/AtomicFile.h"

#include <json/json.h>
#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkImageActor.h>
#include <vtkNew.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <charconv>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// Opens a scan the way the program does, in a model without windows, and
// prints what opening decided: time base, spacing, placement and sizes.
namespace {
// Reads exactly three doubles, so the pointer must lead to at least that many. The values are
// copied into the array, which lets callers pass a buffer that dies right after the call.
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
        using Line = SceneDecorations::Line;
        // The names become the keys of the printed object, so changing one changes the output that
        // readers of the JSON see.
        const std::pair<const char*, Line> lines[] = {
            {"cursorX", Line::CursorX},       {"cursorY", Line::CursorY},
            {"slabUpperX", Line::SlabUpperX}, {"slabLowerX", Line::SlabLowerX},
            {"slabUpperY", Line::SlabUpperY}, {"slabLowerY", Line::SlabLowerY},
            {"surfaceX", Line::SurfaceX},     {"surfaceY", Line::SurfaceY}};
        for (const auto& [name, line] : lines) {
            Json::Value ends(Json::arrayValue);
            for (int i = 0; i < 2; ++i) {
                // GetPoint fills all three coordinates, but the 2D scene lies in the plane of the
                // second and third: a point (0, 120, 35) is printed as [120, 35].
                double p[3];
                decorations_->GetLine(line).GetPoint(i, p);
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
    // The sample distance is the second component of the spacing, taken from the X direction's
    // objects only.
    inputs["sampleDistance"] = spacing[1];
    inputs["scanOffsetX"] = model.GetScanOffsetX();
    inputs["totalDepthOffset"] = model.GetTotalDepthOffset();
    inputs["stageShiftX"] = model.GetScanObjectsX()->GetStageDepthShift();
    inputs["stageShiftY"] = model.GetScanObjectsY()->GetStageDepthShift();
    inputs["quickScan"] = model.IsQuickScan();
    inputs["maxVisibleDepth"] = model.GetMaxVisibleDepth();
    // The temporary array lives until the end of this statement, which is long enough because
    // Triple copies from it.
    inputs["cursor"] =
        Triple(std::array<double, 3>{model.GetCursorX(), model.GetCursorY(), model.GetCursorZ()}.data());

    const Layout2D& l = model.Get2DLayout();
    Json::Value quantities;
    // The first entry names std::pair and so gives the braced list its element type; the entries
    // after it are converted to that type.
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
    // Pointers keep the scales from being copied: what is printed must be the position of the
    // assemblies that the model itself has placed.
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

const char* const Usage = "usage: open FILE [--read-only] [--set KEY=VALUE]... [--save] [--preview OUT.bmp "
                          "[--edge N]] [--snapshot]";

// The stored preview of an edge (0 is the whole picture) as a BMP file.
bool WritePreview(const Model& model, int edge, const std::string& path) {
    // An image that is not Ok stands for a missing preview and ends here, before the path is
    // touched.
    wxImage preview = model.GetPreviewImage(edge);
    if (!preview.IsOk()) {
        std::cerr << "the scan has no preview of edge " << edge << "\n";
        return false;
    }
    // The handler does not look at what its stream says of a write: it
    // encodes into memory, and an old file at the path stays whole until the
    // new one is.
    wxMemoryOutputStream bmp;
    // The last argument turns off wxWidgets' own error logging, so the message below is the one
    // the user gets.
    if (!wxBMPHandler().SaveFile(&preview, bmp, false)) {
        std::cerr << "Cannot write \"" << path << "\": the preview cannot be encoded as BMP\n";
        return false;
    }
    // The string gets its full size first, because CopyTo fills an existing buffer and does not
    // grow it.
    std::string bytes(bmp.GetSize(), '\0');
    bmp.CopyTo(bytes.data(), bytes.size());
    // An empty string from WriteWholeFile means success; otherwise the text is the complete
    // message and is printed as it is.
    if (const std::string error = WriteWholeFile(path, bytes); !error.empty()) {
        std::cerr << error << "\n";
        return false;
    }
    return true;
}

// A whole number with a point whatever the locale.
int Number(const std::string& key, const std::string& text) {
    int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: the error covers empty text and overflow, the end position covers a
    // number with something after it. "7.5" stops at the point and is refused, while "-1" passes,
    // so a caller that needs a range has to check it.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(key + ": '" + text + "' is not a number");
    return value;
}

// A "--set NAME=VALUE" of a stored setting: the row it names and the held
// value, refused with the names, keys or range that would do.
std::pair<const SettingDescriptor*, Json::Value> Change(const std::string& change) {
    // Without an '=' the row stays null and substr is not reached, so "--set foo" gets the same
    // answer as an unknown name. The value begins after the first '=' and may hold more of them.
    const auto equals = change.find('=');
    const SettingDescriptor* row =
        equals == std::string::npos ? nullptr : SettingDescriptors::Find(change.substr(0, equals));
    if (row == nullptr)
        throw std::invalid_argument("--set " + change + ": unknown setting; the settings are " +
                                    SettingDescriptors::Names());
    // The range error thrown inside this block is caught below together with those of Parse, so
    // that both reach the user with the same "--set" in front.
    try {
        Json::Value held = SettingDescriptors::Parse(*row, change.substr(equals + 1));
        // Only the two numeric kinds have a range to check, and only their value is read as a
        // double; the other kinds are judged by Parse alone.
        if ((row->kind == SettingDescriptor::Kind::Number || row->kind == SettingDescriptor::Kind::Integer) &&
            !row->Ranged(held.asDouble()))
            throw std::invalid_argument(std::string(row->name) + ": " + change.substr(equals + 1) +
                                        " is outside " + row->RangeText());
        return {row, held};
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("--set " + std::string(error.what()));
    }
}

// Works in two phases: the loop only collects and checks, and the session is opened once the whole
// command line has been accepted. Exit code 1 tells of a failed save or preview.
int Run(const KdTool::Arguments& arguments) {
    bool readOnly = false;
    bool save = false;
    bool snapshot = false;
    std::string file;
    std::string previewPath;
    int previewEdge = 0;
    std::vector<std::pair<const SettingDescriptor*, Json::Value>> changes;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--read-only") {
            readOnly = true;
        } else if (argument == "--save") {
            save = true;
        } else if (argument == "--snapshot") {
            snapshot = true;
        } else if (argument == "--preview" && i + 1 < arguments.size()) {
            previewPath = arguments[++i];
        } else if (argument == "--edge" && i + 1 < arguments.size()) {
            previewEdge = Number("--edge", arguments[++i]);
        } else if (argument == "--set" && i + 1 < arguments.size()) {
            // The name and value are checked here, while parsing, so a bad setting is refused
            // before the scan is opened.
            changes.push_back(Change(arguments[++i]));
        } else if (file.empty() && argument.rfind("--", 0) != 0) {
            // The first argument without a leading "--" is the file. A second one falls through to
            // the usage error, and so does an option that lacks its value at the end, as its own
            // branch did not match.
            file = argument;
        } else {
            throw std::invalid_argument(Usage);
        }
    }
    // Saving and read-only opening exclude each other, which is settled here and not left to fail
    // after the scan has been opened.
    if (file.empty() || ((save || snapshot) && readOnly))
        throw std::invalid_argument(Usage);
    // The session takes over the model made here and hands it back as a plain Model. The
    // static_cast is valid only because this very call passes an OpenedModel; with another type it
    // would be undefined behaviour.
    KdTool::HeadlessScan session(file, readOnly, std::make_unique<OpenedModel>());
    auto& model = static_cast<OpenedModel&>(session.GetModel());
    const auto scan = model.GetCurrentScan();
    // The changes go in as ordered on the command line, so of two for the same setting the later
    // one wins. They must come before the save below, or the file would get the old values.
    for (const auto& [row, held] : changes)
        SettingDescriptors::Set(model, *row, held);
    int snapshotIndex = -1;
    // Another writer's save since this one read the file is refused, not
    // overwritten; the snapshot goes with the settings, so that the file
    // takes both or neither, and the message says so.
    if (snapshot) {
        // With both --snapshot and --save only this branch runs, since it writes the settings as
        // well. A failure returns before any JSON is printed.
        if (const HDF::SaveResult saved = model.SaveWithSnapshot(); !saved) {
            std::cerr << "Neither the snapshot nor the settings were written into " << file << ": "
                      << saved.why << "\n";
            return 1;
        }
        // Counted after the save, so the new snapshot is included: with three snapshots now in the
        // model, the index is 2.
        snapshotIndex = model.GetSnapshotCount() - 1;
    } else if (save) {
        if (const HDF::SaveResult saved = model.SaveSettings(HDF::SaveKind::Checked); !saved) {
            std::cerr << "The settings could not be written into " << file << ": " << saved.why << "\n";
            return 1;
        }
    }

    Json::Value out;
    // Enumerations are printed as their numeric values, here and for the start point, so
    // renumbering them would change the output.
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
    // The cast picks one of jsoncpp's integer constructors, whatever integer type the count has.
    out["aScansX"] = static_cast<Json::UInt64>(scan->xSweeps.GetAScanCount());
    out["aScansY"] = static_cast<Json::UInt64>(scan->ySweeps.GetAScanCount());
    out["startPoint"] = static_cast<int>(scan->startPoint);
    out["hasScanData"] = model.HasScanData();
    out["layout"] = Layout(model);
    out["permittivity"] = model.GetPermittivity();
    out["depthOffset"] = model.GetDepthOffset();
    out["timeZero"] = model.GetTimeZero();
    out["sumUpSamples"] = model.GetSumUpThicknessSamples();
    // The key is present only when a snapshot was asked for, so -1 is not printed as an index.
    if (snapshot)
        out["snapshot"] = snapshotIndex;
    // The JSON goes out before the preview is written: when the preview fails, the output is
    // already complete and a requested save has been made, and only the exit code and standard
    // error tell of the failure.
    std::cout << out.toStyledString();
    if (!previewPath.empty() && !WritePreview(model, previewEdge, previewPath))
        return 1;
    return 0;
}

const KdTool::Command::Registration registration{
    "open",
    {"FILE [--read-only] [--set KEY=VALUE]... [--save] [--preview OUT.bmp [--edge N]] [--snapshot]",
     "opens a scan in a model without windows, applies the settings given and prints its placement and 2D "
     "layout as JSON; --save writes the settings back into the file, --snapshot saves them with a snapshot "
     "of them in one step (both or neither), --preview writes the stored preview of an edge (0, the whole "
     "picture, by "
     "default) as BMP",
     Run}};
} // namespace
