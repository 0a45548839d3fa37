#include "base/model/SettingsWriter.h"

#include "base/model/ModelBase.h"
#include "base/model/SettingsKeys.h"
#include "base/scan/ScanUserSettings.h"
#include "base/vis/CameraState.h"
#include "common/JsonText.h"

#include <vtkRenderer.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {
// Owned keys: tables of paths outlive their braced lists.
using Path = std::vector<const char*>;

// The member at the path, objects made on the way; a member that is no
// object is replaced by one.
Json::Value& At(Json::Value& root, const Path& path) {
    Json::Value* current = &root;
    for (const char* key : path) {
        if (!current->isObject())
            *current = Json::Value(Json::objectValue);
        current = &(*current)[key];
    }
    return *current;
}
} // namespace

void SettingsWriter::Write(int changeType, HDF::ScanUserSettings& settings) const {
    using M = ModelBase;
    if (changeType < M::SurfaceThreshold || changeType > M::All)
        return;
    const ModelBase& m = model_;
    Json::Value& app = settings.application;
    ScanMarkers& markers = settings.markers;
    const bool imageScan = !m.IsQuickScan();
    auto colour = [&](const Path& path, const wxColour& value) { At(app, path) = ColourToString(value); };

    const std::function<void()> writers[] = {
        // 0 camera: with All only.
        [&] {
            CameraState state;
            state.ReadFrom(m.GetRenderer3D()->GetActiveCamera());
            At(app, {"Visualization", "3D", "Camera"}) = state.ToJson();
        },
        [&] {
            At(app, {"Processing", "Permittivity"}) = static_cast<double>(m.GetPermittivity());
        },
        [&] {
            At(app, {"Processing", "TimeZero"}) = m.GetTimeZero();
        },
        [&] {
            At(app, {"Processing", "MigrationAlgorithm"}) = MigrationAlgorithmKey(m.GetMigrationAlgorithm());
        },
        [&] {
            At(app, {"Processing", "BgRemovalMode"}) = BgRemovalModeKey(m.GetBgRemovalMode());
        },
        [&] {
            At(app, {"Processing", "AutoGainMode"}) = AutoGainModeKey(m.GetAutoGainMode());
        },
        [&] {
            At(app, {"Processing", "ObjectSmoothing"}) = m.GetObjectSmoothing();
        },
        [&] {
            At(app, {"Visualization", "3D", "SurfaceThreshold"}) = m.GetSurfaceThreshold();
        },
        [&] {
            At(app, {"Visualization", "3D", "SurfaceX", "Visible"}) = m.IsSurfaceXVisible();
            At(app, {"Visualization", "3D", "OutlineX", "Visible"}) = m.IsOutlineXVisible();
            if (imageScan) {
                At(app, {"Visualization", "3D", "SurfaceY", "Visible"}) = m.IsSurfaceYVisible();
                At(app, {"Visualization", "3D", "OutlineY", "Visible"}) = m.IsOutlineYVisible();
            }
            At(app, {"Visualization", "3D", "StartPoint", "Visible"}) = m.IsStartPointVisible();
            At(app, {"Visualization", "Common", "Grid", "Visible"}) = m.IsGridVisible();
            At(app, {"Visualization", "CrossSections", "X", "Visible"}) = m.IsCrossSectionXVisible();
            At(app, {"Visualization", "CrossSections", "Y", "Visible"}) = m.IsCrossSectionYVisible();
            At(app, {"Visualization", "CrossSections", "Z", "Visible"}) = m.IsCrossSectionZVisible();
        },
        [&] {
            colour({"Visualization", "3D", "SurfaceX", "Color"}, m.GetSurfaceXColor());
            colour({"Visualization", "3D", "OutlineX", "Color"}, m.GetOutlineXColor());
            if (imageScan) {
                colour({"Visualization", "3D", "SurfaceY", "Color"}, m.GetSurfaceYColor());
                colour({"Visualization", "3D", "OutlineY", "Color"}, m.GetOutlineYColor());
            }
            colour({"Visualization", "3D", "StartPoint", "Color"}, m.GetStartPointColor());
            colour({"Visualization", "3D", "BackgroundColor"}, m.GetBackgroundColor());
            colour({"Visualization", "Common", "Grid", "Color"}, m.GetGridColor());
            colour({"Visualization", "Cursor", "Color"}, m.GetCursorColor());
            colour({"Visualization", "UncoveredArea", "Color"}, m.GetUncoveredAreaColor());
            colour({"Visualization", "AmbiguousArea", "Color"}, m.GetAmbiguousAreaColor());
            At(markers.depthCalibration, {"Color"}) = ColourToString(m.GetDepthMarkerColor());
            markers.annotations.color = ColourToString(m.GetAnnotationMarkersColor());
            markers.drillholes.color = ColourToString(m.GetDrillholeMarkersColor());
            markers.distances.color = ColourToString(m.GetQsrMarkersColor());
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "Transparency"}) = 100 - m.GetCrossSectionOpacity();
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "Data"}) =
                CrossSectionDataKey(m.GetCrossSectionData());
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "ColorScheme"}) = ColorSchemeKey(m.GetColorScheme());
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "Contrast"}) = m.GetCrossSectionContrast();
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "Z", "SumUpType"}) = SumUpTypeKey(m.GetSumUpType());
        },
        [&] {
            At(app, {"Visualization", "CrossSections", "Z", "SumUpThickness"}) = m.GetSumUpThickness();
        },
        [&] {
            At(app, {"Visualization", "Cursor", "X"}) = m.GetCursorX();
            At(app, {"Visualization", "Cursor", "Y"}) = m.GetCursorY();
            At(app, {"Visualization", "Cursor", "Z"}) = m.GetCursorZ();
        },
        [&] { At(settings.information, {"Comment"}) = m.GetComment(); },
        [&] {
            At(app, {"Processing", "Overlays"}) = ParseJsonText(m.GetOverlays());
        },
    };
    // The change type of each writer above, in the order All writes them.
    constexpr int types[] = {-1,
                             M::Permittivity,
                             M::TimeZero,
                             M::MigrationAlgorithm,
                             M::BgRemovalMode,
                             M::AutoGainMode,
                             M::ObjectSmoothing,
                             M::SurfaceThreshold,
                             M::Visibility,
                             M::Colors,
                             M::Transparency,
                             M::CrossSectionData,
                             M::ColorScheme,
                             M::Contrast,
                             M::SumUpType,
                             M::SumUpThickness,
                             M::CursorPosition,
                             M::Comment,
                             M::Overlays};
    static_assert(std::size(types) == std::size(writers));
    for (std::size_t i = 0; i < std::size(types); ++i)
        if (changeType == M::All || changeType == types[i])
            writers[i]();
}
