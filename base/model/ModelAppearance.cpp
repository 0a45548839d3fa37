/*
 * Sets and reads back how the scene's objects look. A typical setter changes the drawn objects,
 * announces the kind of change and asks for a render, while the getters ask the drawn objects
 * themselves, so no second copy can drift apart; the colour scheme's number is the exception and
 * has a field. Where one setting covers several objects, as threshold, opacity and depth marker
 * colour do, the setter must write all of them, since the getter reads just one.
 */
#include "base/model/ModelBase.h"

#include "base/model/ColorSchemes.h"
#include "base/model/ScanObjects.h"
#include "base/model/SceneColours.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/Scan.h"
#include "base/vis/LookupTable.h"
#include "base/vis/Markers.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <vtkActor.h>
#include <vtkImageActor.h>
#include <vtkRenderer.h>

#include <cmath>

// The part of the scene's look that the stored settings read and restore:
// visibility, colours, iso-surface threshold, cross-section opacity and
// contrast.

namespace {
// A missing prop counts as hidden here, whereas Show needs one that exists.
bool IsShown(vtkProp* prop) { return prop != nullptr && prop->GetVisibility() != 0; }

void Show(vtkProp* prop, bool shown) { prop->SetVisibility(shown ? 1 : 0); }

// Into the stored setting's range: the scene's objects take signed bytes,
// where a percentage beyond the range would wrap.
int Ranged(const char* setting, int value) {
    // When the row has no ranged value to give, the value goes through as it came.
    return static_cast<int>(SettingDescriptors::Row(setting).Ranged(value).value_or(value));
}
} // namespace

// The scan kind is passed with each call, so the grid must be set again after a new scan;
// Model::SetupScene does so.
void ModelBase::SetGridVisible(bool visible) {
    decorations_->ShowGrid(visible, IsQuickScan());
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetStartPointVisible(bool visible) {
    decorations_->ShowStartPoint(visible);
    NotifyChange(Visibility);
    RequestRender();
}

// The X surface also has a share in the top view: it is switched in or out there and the top view
// updated, so one call changes both the iso-surface and that picture.
void ModelBase::SetSurfaceXVisible(bool visible) {
    topView_->SetIncludeX(visible);
    UpdateTopView();
    Show(scanObjectsX_->isoSurface->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

// Works like its X twin for the other direction and leaves the X share of the top view as it was.
void ModelBase::SetSurfaceYVisible(bool visible) {
    topView_->SetIncludeY(visible);
    UpdateTopView();
    Show(scanObjectsY_->isoSurface->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

// Unlike a surface, an outline has no share in the top view, so nothing there is updated.
void ModelBase::SetOutlineXVisible(bool visible) {
    Show(scanObjectsX_->outline->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetOutlineYVisible(bool visible) {
    Show(scanObjectsY_->outline->GetActor(), visible);
    NotifyChange(Visibility);
    RequestRender();
}

bool ModelBase::IsGridVisible() const { return decorations_->IsGridShown(); }
bool ModelBase::IsStartPointVisible() const { return decorations_->IsStartPointShown(); }
bool ModelBase::IsSurfaceXVisible() const { return IsShown(scanObjectsX_->isoSurface->GetActor()); }
bool ModelBase::IsSurfaceYVisible() const { return IsShown(scanObjectsY_->isoSurface->GetActor()); }
bool ModelBase::IsOutlineXVisible() const { return IsShown(scanObjectsX_->outline->GetActor()); }
bool ModelBase::IsOutlineYVisible() const { return IsShown(scanObjectsY_->outline->GetActor()); }
bool ModelBase::IsCrossSectionXVisible() const { return IsShown(scanObjectsX_->cutPlane->GetActor()); }
bool ModelBase::IsCrossSectionYVisible() const { return IsShown(scanObjectsY_->cutPlane->GetActor()); }
// The Z section is the top view itself, not a cut plane belonging to one direction as for X and Y.
bool ModelBase::IsCrossSectionZVisible() const { return IsShown(topView_); }

namespace {
// Every colour setter announces the change and renders.
template <typename Paint> void Recolour(ModelBase& model, Paint&& paint) {
    // Painted first, so that a listener that asks a colour getter during the announcement gets the
    // new colour.
    paint();
    model.NotifyChange(ModelBase::Colors);
    model.RequestRender();
}
} // namespace

void ModelBase::SetBackgroundColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintBackground(colour); });
}

void ModelBase::SetGridColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintGrid(colour); });
}

void ModelBase::SetStartPointColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintStartPoint(colour); });
}

void ModelBase::SetSurfaceXColor(const wxColour& colour) {
    Recolour(*this, [&] { Paint(scanObjectsX_->isoSurface->GetActor(), colour); });
}

void ModelBase::SetSurfaceYColor(const wxColour& colour) {
    Recolour(*this, [&] { Paint(scanObjectsY_->isoSurface->GetActor(), colour); });
}

void ModelBase::SetOutlineXColor(const wxColour& colour) {
    Recolour(*this, [&] { Paint(scanObjectsX_->outline->GetActor(), colour); });
}

void ModelBase::SetOutlineYColor(const wxColour& colour) {
    Recolour(*this, [&] { Paint(scanObjectsY_->outline->GetActor(), colour); });
}

void ModelBase::SetCursorColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintCursor(colour); });
}

void ModelBase::SetUncoveredAreaColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintUncoveredArea(colour); });
}

void ModelBase::SetAmbiguousAreaColor(const wxColour& colour) {
    Recolour(*this, [&] { decorations_->PaintAmbiguousArea(colour); });
}

// One colour for all three markers. GetDepthMarkerColor reads the top one on behalf of the others,
// so a marker left out here would not show up there.
void ModelBase::SetDepthMarkerColor(const wxColour& colour) {
    Recolour(*this, [&] {
        for (const auto* marker : {&calibrationMarkerTop_, &calibrationMarkerX_, &calibrationMarkerY_})
            Paint((*marker)->GetActor(), colour);
    });
}

// These are the distance lines that MarkerDisplay draws, separate from the calibration markers
// above.
void ModelBase::SetQsrMarkersColor(const wxColour& colour) {
    Recolour(*this, [&] { markers_->RecolourDistances(colour); });
}

wxColour ModelBase::GetBackgroundColor() const { return decorations_->GetBackgroundColour(); }
wxColour ModelBase::GetGridColor() const { return decorations_->GetGridColour(); }
wxColour ModelBase::GetStartPointColor() const { return decorations_->GetStartPointColour(); }
wxColour ModelBase::GetSurfaceXColor() const { return ColourOf(scanObjectsX_->isoSurface->GetActor()); }
wxColour ModelBase::GetSurfaceYColor() const { return ColourOf(scanObjectsY_->isoSurface->GetActor()); }
wxColour ModelBase::GetOutlineXColor() const { return ColourOf(scanObjectsX_->outline->GetActor()); }
wxColour ModelBase::GetOutlineYColor() const { return ColourOf(scanObjectsY_->outline->GetActor()); }
wxColour ModelBase::GetCursorColor() const { return decorations_->GetCursorColour(); }
wxColour ModelBase::GetUncoveredAreaColor() const { return decorations_->GetUncoveredAreaColour(); }
wxColour ModelBase::GetAmbiguousAreaColor() const { return decorations_->GetAmbiguousAreaColour(); }
wxColour ModelBase::GetDepthMarkerColor() const { return ColourOf(calibrationMarkerTop_->GetActor()); }

wxColour ModelBase::GetQsrMarkersColor() const { return markers_->GetDistanceColour(); }

void ModelBase::SetSurfaceThreshold(int percent) {
    // Limited before the cast below: 200 taken as a signed byte would be -56.
    const int limited = Ranged("SurfaceThreshold", percent);
    // Compared after limiting, so a request beyond the range changes, announces and renders
    // nothing when the threshold already stands at that end. The current value comes from X alone,
    // which works because both directions are written together below.
    if (static_cast<std::int8_t>(limited) == static_cast<std::int8_t>(GetSurfaceThreshold()))
        return;
    scanObjectsX_->isoSurface->SetThreshold(static_cast<std::int8_t>(limited));
    scanObjectsY_->isoSurface->SetThreshold(static_cast<std::int8_t>(limited));
    NotifyChange(SurfaceThreshold);
    RequestRender();
}

int ModelBase::GetSurfaceThreshold() const { return scanObjectsX_->isoSurface->GetThreshold(); }

// Both cut planes and the top view take the same fraction, 40 becoming 0.4, and
// GetCrossSectionOpacity reads the Y plane for all three.
void ModelBase::SetCrossSectionOpacity(int percent) {
    const double opacity = Ranged("CrossSectionOpacity", percent) / 100.0;
    scanObjectsY_->cutPlane->GetActor()->SetOpacity(opacity);
    scanObjectsX_->cutPlane->GetActor()->SetOpacity(opacity);
    topView_->SetOpacity(static_cast<float>(opacity));
    RequestRender();
    NotifyChange(Transparency);
}

// Rounded: truncating percent / 100 x 100 turns 29, 57 and 58 into one less,
// and every store would then drift the stored transparency.
int ModelBase::GetCrossSectionOpacity() const {
    return static_cast<int>(std::lround(scanObjectsY_->cutPlane->GetActor()->GetOpacity() * 100.0));
}

void ModelBase::SetCrossSectionContrast(int percent) {
    // The lookup table keeps 101 minus the contrast.
    crossSectionLut_->SetContrast(static_cast<signed char>(101 - Ranged("CrossSectionContrast", percent)));
    NotifyChange(Contrast);
    RequestRender();
}

// Mirrors the setter: a contrast of 30 is kept as 71 and comes back as 101 - 71 = 30.
int ModelBase::GetCrossSectionContrast() const { return 101 - crossSectionLut_->GetContrast(); }

void ModelBase::SetColorScheme(int scheme) {
    // The table is made before anything is changed, so an unknown number leaves the scheme, the
    // table and its users as they were, with a log line as the only trace.
    std::unique_ptr<LookupTable> table = CreateColorSchemeTable(scheme);
    if (!table) {
        Log("Colour scheme " + std::to_string(scheme) + " does not exist and is ignored");
        return;
    }
    colorScheme_ = scheme;
    // The new table takes over the range limits of the old one; they must be read before the move
    // below destroys it.
    table->SetRangeMaxPercent(static_cast<signed char>(crossSectionLut_->GetRangeMaxPercent()));
    table->SetRangeMinPercent(static_cast<signed char>(crossSectionLut_->GetRangeMinPercent()));
    crossSectionLut_ = std::move(table);
    // Both cut planes and the top view are handed the new table right after the swap; one left out
    // would not follow the scheme.
    scanObjectsX_->cutPlane->SetLookupTable(*crossSectionLut_);
    scanObjectsY_->cutPlane->SetLookupTable(*crossSectionLut_);
    topView_->SetLookupTable(*crossSectionLut_);
    NotifyChange(ColorScheme);
}

int ModelBase::GetColorScheme() const { return colorScheme_; }

// The percentage goes on as given, without Ranged, and to both directions, so that X and Y share
// one contrast.
void ModelBase::SetBscanContrast(int percent) {
    scanObjectsX_->SetContrast(percent);
    scanObjectsY_->SetContrast(percent);
}

void ModelBase::SetUnscannedAreaStyle(double lineWidth, double barLength) {
    decorations_->SetUnscannedAreaStyle(lineWidth, barLength);
}

// Like the grid, the cursor is told the scan kind with each call, because the flag is not kept
// here.
void ModelBase::SetCursorVisible(bool visible) {
    decorations_->ShowCursor(visible, IsQuickScan());
    NotifyChange(Visibility);
    RequestRender();
    // Only a cursor that is being shown needs its graphics brought up to date; hiding it skips
    // that work.
    if (visible)
        UpdateCursorGraphics();
}
