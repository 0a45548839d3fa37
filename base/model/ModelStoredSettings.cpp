#include "base/model/Model.h"

#include "base/model/ScanObjects.h"
#include "base/model/SettingsKeys.h"
#include "base/model/SettingsWriter.h"
#include "base/scan/Scan.h"
#include "base/vis/CameraState.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "common/JsonText.h"

#include <vtkRenderer.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

// The view and processing settings kept in the scan document: every notified
// change type writes its values (SettingsWriter), and applying a scan reads
// them all back.

namespace {
// Owned keys: tables of paths outlive their braced lists.
using Path = std::vector<const char*>;

const Json::Value& Find(const Json::Value& root, const Path& path) {
    static const Json::Value missing;
    const Json::Value* current = &root;
    for (const char* key : path) {
        if (!current->isObject())
            return missing;
        current = current->find(key, key + std::char_traits<char>::length(key));
        if (current == nullptr)
            return missing;
    }
    return *current;
}

// Integers, unsigned integers and booleans; reals are not integral here.
std::optional<std::int64_t> Integral(const Json::Value& value) {
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.type() == Json::intValue)
        return value.asInt64();
    if (value.type() == Json::uintValue)
        return value.asUInt64() > static_cast<Json::UInt64>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(value.asUInt64());
    return std::nullopt;
}

// Integral values and reals.
double NumberOr(const Json::Value& value, double fallback) {
    if (value.isNumeric() || value.isBool())
        return value.asDouble();
    return fallback;
}

std::optional<std::string> Text(const Json::Value& value) {
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

int Percent(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, 100)); }
} // namespace

void ModelBase::StoreSettingToJson(int changeType) {
    if (scan_)
        SettingsWriter(*this).Write(changeType, scan_->userSettings);
}

void ModelBase::ApplyProcessingSettings(const Json::Value& application) {
    if (scan_)
        SetPermittivity(scan_->permittivity);
    if (const auto key = Text(Find(application, {"Processing", "AutoGainMode"})))
        if (const auto mode = AutoGainModeFromKey(*key))
            SetAutoGainMode(*mode);
}

void Model::ApplyProcessingSettings(const Json::Value& application) {
    ModelBase::ApplyProcessingSettings(application);
    if (const auto timeZero = Integral(Find(application, {"Processing", "TimeZero"}))) {
        // A stored sample index outside one byte would wrap to another one.
        if (*timeZero >= 0 && *timeZero <= 255)
            SetTimeZero(static_cast<int>(*timeZero));
        else
            Log("Stored time zero " + std::to_string(*timeZero) + " is outside 0..255 and is ignored");
    }
    if (auto key = Text(Find(application, {"Processing", "BgRemovalMode"}))) {
        // The surface mask is not offered on opening.
        if (*key == "Surface")
            key = "Selective";
        if (const auto mode = BgRemovalModeFromKey(*key))
            SetBgRemovalMode(*mode);
    }
    if (const auto key = Text(Find(application, {"Processing", "MigrationAlgorithm"})))
        if (const auto index = MigrationAlgorithmFromKey(*key))
            SetMigrationAlgorithm(*index);
    const Json::Value& smoothing = Find(application, {"Processing", "ObjectSmoothing"});
    if (smoothing.isBool())
        SetObjectSmoothing(smoothing.asBool());
    const Json::Value& overlays = Find(application, {"Processing", "Overlays"});
    if (overlays.isArray() || overlays.isNull())
        SetOverlays(ToStyledJson(overlays));
}

void ModelBase::ApplyVisualizationSettings(const ScanUserSettings& settings) {
    const Json::Value& visualization = Find(settings.application, {"Visualization"});
    auto at = [&](const Path& path) -> const Json::Value& { return Find(visualization, path); };

    const auto threshold = Integral(at({"3D", "SurfaceThreshold"}));
    SetSurfaceThreshold(threshold ? Percent(*threshold) : 55);
    const Json::Value& grid = at({"Common", "Grid", "Visible"});
    SetGridVisible(grid.isBool() ? grid.asBool() : true);
    if (const auto key = Text(at({"CrossSections", "ColorScheme"}))) {
        if (const auto scheme = ColorSchemeFromKey(*key))
            SetColorScheme(*scheme);
    } else {
        SetColorScheme(0);
    }
    if (const auto key = Text(at({"CrossSections", "Data"}))) {
        if (const auto type = CrossSectionDataFromKey(*key))
            SetCrossSectionData(*type, false);
    } else {
        SetCrossSectionData(0, false);
    }
    // The contrast setter takes one signed byte: a stored value beyond 0..100
    // would wrap.
    const auto contrast = Integral(at({"CrossSections", "Contrast"}));
    SetCrossSectionContrast(contrast ? Percent(*contrast) : 40);
    const double x = NumberOr(at({"Cursor", "X"}), 0.0);
    const double y = NumberOr(at({"Cursor", "Y"}), 0.0);
    const double z = NumberOr(at({"Cursor", "Z"}), 0.0);
    SetCursorXY(x, y);
    SetCursorZ(z);
    MoveCrossSectionZ(z);
    SetSumUpThickness(NumberOr(at({"CrossSections", "Z", "SumUpThickness"}), 0.0));

    const Json::Value& calibrated = Find(settings.markers.depthCalibration, {"Calibrated", "Permittivity"});
    if (calibrated.isDouble()) {
        processing_.SetCalibratedPermittivity(calibrated.asFloat());
        PlaceCalibrationMarkers();
        UpdateCursorGraphics();
    } else {
        ClearDepthCalibration();
    }
    SetQsrMarkersVisible(!settings.markers.distances.items.empty());
    // The markers follow the lists being applied: a stored scan, a snapshot or
    // a revert draws its own drill holes and annotations, each once.
    RebuildDrillholeMarkers(settings);
    RebuildAnnotationMarkers(settings, true);
    UpdateDistanceMarkers(settings);
}

void Model::ApplyVisualizationSettings(const ScanUserSettings& settings) {
    ModelBase::ApplyVisualizationSettings(settings);
    const Json::Value& visualization = Find(settings.application, {"Visualization"});
    auto at = [&](const Path& path) -> const Json::Value& { return Find(visualization, path); };
    const bool imageScan = !IsQuickScan();

    const std::pair<Path, void (ModelBase::*)(bool)> visibilities[] = {
        {{"3D", "SurfaceX", "Visible"}, &ModelBase::SetSurfaceXVisible},
        {{"3D", "OutlineX", "Visible"}, &ModelBase::SetOutlineXVisible},
        {{"3D", "SurfaceY", "Visible"}, imageScan ? &ModelBase::SetSurfaceYVisible : nullptr},
        {{"3D", "OutlineY", "Visible"}, imageScan ? &ModelBase::SetOutlineYVisible : nullptr},
        {{"3D", "StartPoint", "Visible"}, &ModelBase::SetStartPointVisible},
        {{"CrossSections", "X", "Visible"}, &ModelBase::SetCrossSectionXVisible},
        {{"CrossSections", "Y", "Visible"}, &ModelBase::SetCrossSectionYVisible},
        {{"CrossSections", "Z", "Visible"}, &ModelBase::SetCrossSectionZVisible},
    };
    for (const auto& [path, setter] : visibilities) {
        const Json::Value& visible = at(path);
        if (setter != nullptr && visible.isBool())
            (this->*setter)(visible.asBool());
    }

    using ColourSetter = void (ModelBase::*)(const wxColour&);
    // A text that names no colour keeps the current one.
    auto applyColour = [&](const Json::Value& value, ColourSetter setter) {
        const auto text = Text(value);
        if (!text || setter == nullptr)
            return;
        if (const auto colour = ColourFromString(*text))
            (this->*setter)(*colour);
        else
            Log("Stored colour '" + *text + "' is not a colour and is ignored");
    };
    const std::pair<Path, ColourSetter> colours[] = {
        {{"3D", "SurfaceX", "Color"}, &ModelBase::SetSurfaceXColor},
        {{"3D", "OutlineX", "Color"}, &ModelBase::SetOutlineXColor},
        {{"3D", "SurfaceY", "Color"}, imageScan ? &ModelBase::SetSurfaceYColor : nullptr},
        {{"3D", "OutlineY", "Color"}, imageScan ? &ModelBase::SetOutlineYColor : nullptr},
        {{"3D", "StartPoint", "Color"}, &ModelBase::SetStartPointColor},
        {{"3D", "BackgroundColor"}, &ModelBase::SetBackgroundColor},
        {{"Common", "Grid", "Color"}, &ModelBase::SetGridColor},
        {{"Cursor", "Color"}, &ModelBase::SetCursorColor},
        {{"UncoveredArea", "Color"}, &ModelBase::SetUncoveredAreaColor},
        {{"AmbiguousArea", "Color"}, &ModelBase::SetAmbiguousAreaColor},
    };
    for (const auto& [path, setter] : colours)
        applyColour(at(path), setter);
    // The device stores a black background. A scan that stores none (a quick
    // scan, a generated one) opens on the same black rather than on whatever
    // the view started with: the rulers switch to white with it, where on a
    // white window their light grey would vanish.
    if (!at({"3D", "BackgroundColor"}).isString())
        SetBackgroundColor(*wxBLACK);
    applyColour(Find(settings.markers.depthCalibration, {"Color"}), &ModelBase::SetDepthMarkerColor);
    const std::pair<const std::string*, ColourSetter> lists[] = {
        {&settings.markers.annotations.color, &ModelBase::SetAnnotationMarkersColor},
        {&settings.markers.drillholes.color, &ModelBase::SetDrillholeMarkersColor},
        {&settings.markers.distances.color, &ModelBase::SetQsrMarkersColor},
    };
    for (const auto& [text, setter] : lists)
        if (!text->empty())
            applyColour(Json::Value(*text), setter);

    // The opacity setter takes one signed byte: a stored transparency beyond
    // 0..100 would wrap.
    if (const auto transparency = Integral(at({"CrossSections", "Transparency"})))
        SetCrossSectionOpacity(100 - Percent(*transparency));
    if (const auto key = Text(at({"CrossSections", "Z", "SumUpType"})))
        if (const auto type = SumUpTypeFromKey(*key))
            SetSumUpType(*type);

    CameraState camera = CameraState::Default();
    cameraRestored_ = camera.FromJson(at({"3D", "Camera"}));
    camera.ApplyTo(renderer3D_->GetActiveCamera());
}

bool Model::SetAutoGainMode(int mode) {
    if (!ModelBase::SetAutoGainMode(mode))
        return false;
    // The deep gain lifts the volume's values; the surface keeps its look.
    constexpr double DeepScale = 11.0 / 12.0;
    const double threshold = scanObjectsX_->isoSurface->GetThreshold();
    const bool deep = scanObjectsX_->chain->GetAutoGainDeep();
    SetSurfaceThreshold(static_cast<int>(deep ? threshold / DeepScale : threshold * DeepScale));
    return true;
}

void ModelBase::RevertSettings() {
    if (scan_)
        scan_->userSettings = userSettings_;
    ApplyProcessingSettings(userSettings_.application);
    ApplyVisualizationSettings(userSettings_);
    SetComment(Find(userSettings_.information, {"Comment"}).asString());
    if (scan_)
        scan_->previewImages = previewImages_;
    NotifyChange(All);
}
