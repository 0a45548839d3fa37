#pragma once

#include "base/scan/AnnotationItem.h"
#include "base/scan/DistanceItem.h"
#include "base/scan/DrillHole.h"
#include "base/scan/MarkerList.h"
#include "common/Enum.h"

#include <json/value.h>

#include <string>

namespace HDF {

// The user's work that travels with a scan: the view settings, free
// information about the scan and the markers, stored as JSON texts in the
// scan file's "UserSettings" group. Copies are deep.

enum class Label2DVisibility { off = 0, bottom_right = 2 };
enum class Label3DVisibility { off = 0 };

// Registers both label-visibility tables once per process.
void RegisterLabelVisibilityEnums();

struct ScanMarkers {
    MarkerList<AnnotationItem> annotations; // "Markers/Annotations"
    Json::Value depthCalibration;           // "Markers/DepthCalibration", owned by the document model
    MarkerList<DistanceItem> distances;     // "Markers/Distances"
    MarkerList<DrillHole> drillholes;       // "Markers/Drillholes"

    bool operator==(const ScanMarkers&) const = default;
};

struct ScanUserSettings {
    ScanUserSettings();

    Json::Value application; // settings of the analysis views, "Application"
    Json::Value information; // "ScanName", "Comment" and more, "Information"
    ScanMarkers markers;
    // Not stored in files; the 2-D markers show only at "bottom_right".
    Enum<Label2DVisibility> drillholeLabel2D;
    Enum<Label3DVisibility> drillholeLabel3D;
    Enum<Label2DVisibility> annotationLabel2D;
    Enum<Label3DVisibility> annotationLabel3D;

    bool operator==(const ScanUserSettings&) const = default;
};

// A named copy of the user settings, stored beside the current ones.
struct Snapshot {
    std::string name;
    ScanUserSettings settings;

    bool operator==(const Snapshot&) const = default;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::Label2DVisibility;
using HDF::Label3DVisibility;
using HDF::RegisterLabelVisibilityEnums;
using HDF::ScanMarkers;
using HDF::ScanUserSettings;
using HDF::Snapshot;
