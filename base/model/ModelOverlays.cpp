#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"

#include <cmath>

namespace {
// Changes up to the property page's step of 0.01 (in single precision, as
// the page holds it) are not worth reprocessing.
constexpr double OverlayTolerance = static_cast<double>(0.01f);

// True when value differs from current by more than the tolerance; NaN never
// does.
bool Differs(double value, double current) { return std::abs(value - current) > OverlayTolerance; }

OverlayLayer& FirstLayer(OverlayList& overlays) {
    if (overlays.layers.empty())
        overlays.layers.push_back(OverlayLayer{});
    return overlays.layers.front();
}
} // namespace

void ModelBase::SetOverlayEnabled(bool enabled) {
    FirstLayer(overlays_).enabled = enabled;
    ApplyOverlays();
}

bool ModelBase::IsOverlayEnabled() const {
    return !overlays_.layers.empty() && overlays_.layers.front().enabled;
}

bool ModelBase::SetOverlayPermittivity(float permittivity) {
    // The depth shift takes the permittivity's square root.
    if (!std::isfinite(permittivity) || permittivity < 0.0f)
        return false;
    OverlayLayer& layer = FirstLayer(overlays_);
    if (!Differs(permittivity, layer.permittivity))
        return false;
    layer.permittivity = permittivity;
    ApplyOverlays();
    return true;
}

float ModelBase::GetOverlayPermittivity() const {
    return overlays_.layers.empty() ? 1.0f : static_cast<float>(overlays_.layers.front().permittivity);
}

bool ModelBase::SetOverlayThickness(float thickness) {
    if (!std::isfinite(thickness))
        return false;
    OverlayLayer& layer = FirstLayer(overlays_);
    if (!Differs(thickness, layer.thickness))
        return false;
    layer.thickness = thickness;
    ApplyOverlays();
    return true;
}

float ModelBase::GetOverlayThickness() const {
    return overlays_.layers.empty() ? 0.0f : static_cast<float>(overlays_.layers.front().thickness);
}

bool ModelBase::SetOverlays(const std::string& text) {
    const bool read = overlays_.FromJson(text);
    ApplyOverlays();
    return read;
}

std::string ModelBase::GetOverlays() const { return overlays_.ToJson(); }

double ModelBase::GetOverlayDepthShift() const { return overlayDepthShift_; }

void ModelBase::ApplyOverlays() {
    overlayDepthShift_ = overlays_.DepthShift(GetPermittivity());
    const std::string text = overlays_.ToJson();
    scanObjectsX_->chain->SetOverlays(text);
    scanObjectsY_->chain->SetOverlays(text);
    Vec3 cornerX, cornerY;
    GetOrigins(cornerX, cornerY);
    cornerX[0] = cornerY[0] = -GetTotalDepthOffset();
    // Without volumes there is no scene to lay out: an open applies the
    // scan's stored overlays before it builds its volumes, and lays the scene
    // out with their shift once it has.
    if (scanObjectsX_->HasData() || scanObjectsY_->HasData()) {
        SetOrigins(cornerX, cornerY);
        UpdateDepthRange();
    } else {
        PlaceVolumes(cornerX, cornerY);
    }
    NotifyChange(Overlays);
    NotifyChange(SceneData);
    RequestRender();
}
