#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/model/SceneColours.h"
#include "base/scan/Scan.h"
#include "base/vis/Markers.h"
#include "base/vis/SceneObjects.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkImageActor.h>
#include <vtkPoints.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <string>

// Drill holes and annotations: the lists of fixed slots in the scan's user
// settings, and the glyphs and numbered labels that show them in the 2D view.

namespace {
constexpr double DrillholeLayer = -100.0;
constexpr double AnnotationLayer = -1600.0;
// An item is at the cursor when it is strictly closer than this, mm.
constexpr double HitRadius = 10.0;
constexpr double LabelScale = 24.0;
// How far "bottom_right" moves a label from its glyph, mm along y and z.
constexpr double LabelShift = 32.0;

double Square(double v) { return v * v; }

bool HitsCursor(const DrillHole& hole, double cx, double cy, double) {
    double x = 0.0, y = 0.0;
    hole.GetPosition(x, y);
    return Square(x - cx) + Square(y - cy) < HitRadius * HitRadius;
}

bool HitsCursor(const AnnotationItem& note, double cx, double cy, double cz) {
    double x = 0.0, y = 0.0, z = 0.0;
    note.GetPosition(x, y, z);
    return Square(x - cx) + Square(y - cy) + Square(z - cz) < HitRadius * HitRadius;
}

template <typename Item> int CountPlaced(const MarkerList<Item>& list) {
    return static_cast<int>(std::count_if(list.items.begin(), list.items.end(),
                                          [](const Item& item) { return item.HasPosition(); }));
}

template <typename Item> int FindAtCursor(const MarkerList<Item>& list, double cx, double cy, double cz) {
    const int count = static_cast<int>(list.items.size());
    for (int i = 0; i < count; ++i) {
        const Item& item = list.items[static_cast<std::size_t>(i)];
        if (item.HasPosition() && HitsCursor(item, cx, cy, cz))
            return i;
    }
    return count;
}

template <typename Item> Item* ItemAt(MarkerList<Item>& list, int index) {
    if (static_cast<unsigned>(index) >= list.items.size())
        return nullptr;
    return &list.items[static_cast<std::size_t>(index)];
}

// Appends a placed item, or places the first free slot (its data stays).
template <typename Item, typename Place> void AddAt(MarkerList<Item>& list, Item fresh, Place&& place) {
    auto free = std::find_if(list.items.begin(), list.items.end(),
                             [](const Item& item) { return !item.HasPosition(); });
    if (free == list.items.end())
        list.items.push_back(std::move(fresh));
    else
        place(*free);
}

// Shifts the later items down over index and leaves a free slot at the end.
template <typename Item> bool RemoveAt(MarkerList<Item>& list, int index) {
    if (static_cast<unsigned>(index) >= list.items.size())
        return false;
    std::move(list.items.begin() + index + 1, list.items.end(), list.items.begin() + index);
    list.items.back() = Item::FromJson(Json::Value());
    return true;
}

void RemoveLabels(const std::vector<MarkerLabel>& labels, vtkRenderer* renderer) {
    for (MarkerLabel label : labels)
        label.RemoveFromRenderer(renderer);
}

// One label per point of points, numbered by number(k), in the 2D view.
template <typename Number>
void MakeLabels(std::vector<MarkerLabel>& labels, vtkPoints* points, const wxColour& colour,
                vtkRenderer* renderer, bool addToRenderer, bool shift, Number&& number) {
    const wxColour disc = LabelDiscColour(colour);
    for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) {
        MarkerLabel label;
        label.SetText(std::to_string(number(k)));
        const double* p = points->GetPoint(k);
        label.SetPosition(p[0], p[1], p[2]);
        label.SetScale(LabelScale);
        label.SetCamera(renderer->GetActiveCamera());
        label.SetColors(colour, disc, colour);
        if (addToRenderer)
            label.AddToRenderer(renderer);
        labels.push_back(label);
    }
    if (shift)
        for (MarkerLabel& label : labels) {
            const auto p = label.GetPosition();
            label.SetPosition(p[0], p[1] + LabelShift, p[2] + LabelShift);
        }
}

bool Shows2DLabels(const Enum<Label2DVisibility>& visibility) {
    return static_cast<std::int32_t>(visibility) != static_cast<std::int32_t>(Label2DVisibility::off);
}

bool IsBottomRight(const Enum<Label2DVisibility>& visibility) {
    return static_cast<std::int32_t>(visibility) ==
           static_cast<std::int32_t>(Label2DVisibility::bottom_right);
}
} // namespace

int ModelBase::GetDrillholeCount() const {
    return scan_ ? static_cast<int>(scan_->userSettings.markers.drillholes.items.size()) : 0;
}

int ModelBase::GetPlacedDrillholeCount() const {
    return scan_ ? CountPlaced(scan_->userSettings.markers.drillholes) : 0;
}

int ModelBase::FindDrillholeAtCursor() const {
    return scan_ ? FindAtCursor(scan_->userSettings.markers.drillholes, cursorX_, cursorY_, cursorZ_) : 0;
}

bool ModelBase::IsDrillholeAtCursor() const { return scan_ && FindDrillholeAtCursor() < GetDrillholeCount(); }

DrillHole* ModelBase::GetDrillhole(int index) const {
    return scan_ ? ItemAt(scan_->userSettings.markers.drillholes, index) : nullptr;
}

void ModelBase::AddDrillholeAtCursor() {
    if (!scan_)
        return;
    AddAt(scan_->userSettings.markers.drillholes, DrillHole(cursorX_, cursorY_),
          [&](DrillHole& hole) { hole.SetPosition(cursorX_, cursorY_); });
    RebuildDrillholeMarkers(scan_->userSettings);
}

void ModelBase::RemoveDrillholeAtCursor() {
    if (scan_ && RemoveAt(scan_->userSettings.markers.drillholes, FindDrillholeAtCursor()))
        RebuildDrillholeMarkers(scan_->userSettings);
}

void ModelBase::RemoveAllDrillholes() {
    if (!scan_)
        return;
    scan_->userSettings.markers.drillholes.items.clear();
    RebuildDrillholeMarkers(scan_->userSettings);
}

int ModelBase::GetAnnotationCount() const {
    return scan_ ? static_cast<int>(scan_->userSettings.markers.annotations.items.size()) : 0;
}

int ModelBase::GetPlacedAnnotationCount() const {
    return scan_ ? CountPlaced(scan_->userSettings.markers.annotations) : 0;
}

int ModelBase::FindAnnotationAtCursor() const {
    return scan_ ? FindAtCursor(scan_->userSettings.markers.annotations, cursorX_, cursorY_, cursorZ_) : 0;
}

bool ModelBase::IsAnnotationAtCursor() const {
    return scan_ && FindAnnotationAtCursor() < GetAnnotationCount();
}

AnnotationItem* ModelBase::GetAnnotation(int index) const {
    return scan_ ? ItemAt(scan_->userSettings.markers.annotations, index) : nullptr;
}

void ModelBase::AddAnnotationAtCursor() {
    if (!scan_)
        return;
    AddAt(scan_->userSettings.markers.annotations, AnnotationItem(cursorX_, cursorY_, cursorZ_),
          [&](AnnotationItem& note) { note.SetPosition(cursorX_, cursorY_, cursorZ_); });
    RebuildAnnotationMarkers(scan_->userSettings, true);
}

void ModelBase::RemoveAnnotationAtCursor() {
    if (scan_ && RemoveAt(scan_->userSettings.markers.annotations, FindAnnotationAtCursor()))
        RebuildAnnotationMarkers(scan_->userSettings, true);
}

void ModelBase::RemoveAllAnnotations() {
    if (!scan_)
        return;
    scan_->userSettings.markers.annotations.items.clear();
    RebuildAnnotationMarkers(scan_->userSettings, true);
}

void ModelBase::UpdateDrillholeMarkers(bool render) {
    if (!scan_)
        return;
    RebuildDrillholeMarkers(scan_->userSettings);
    if (render)
        RequestRender();
}

void ModelBase::UpdateAnnotationMarkers(bool render) {
    if (!scan_)
        return;
    RebuildAnnotationMarkers(scan_->userSettings, true);
    if (render)
        RequestRender();
}

void ModelBase::RebuildDrillholeMarkers(const ScanUserSettings& settings) {
    drillholePoints_->Reset();
    for (const DrillHole& hole : settings.markers.drillholes.items) {
        if (!hole.HasPosition())
            continue;
        double x = 0.0, y = 0.0;
        hole.GetPosition(x, y);
        drillholePoints_->InsertNextPoint(DrillholeLayer, x, y);
    }
    drillholePoints_->Modified();
    drillholeMarkers_->GetActor()->SetVisibility(GetPlacedDrillholeCount() > 0 ? 1 : 0);
    RemoveLabels(drillholeLabels2D_, renderer2D_);
    drillholeLabels2D_.clear();
    RemoveLabels(drillholeLabels3D_, renderer3D_);
    drillholeLabels3D_.clear();
    if (Shows2DLabels(settings.drillholeLabel2D))
        MakeLabels(drillholeLabels2D_, drillholePoints_, ColourOf(drillholeMarkers_->GetActor()), renderer2D_,
                   true, IsBottomRight(settings.drillholeLabel2D), [](vtkIdType k) { return k + 1; });
    NotifyChange(Drillholes);
}

// While the glyphs are hidden the labels stay out of the renderer, but the
// points and labels still follow the list, so that showing them again shows
// the current items and the annotation page hears of the change.
void ModelBase::RebuildAnnotationMarkers(const ScanUserSettings& settings, bool report) {
    RemoveLabels(annotationLabels2D_, renderer2D_);
    RemoveLabels(annotationLabels3D_, renderer3D_);
    const bool keepHidden = !AreAnnotationMarkersVisible() && !annotationLabels2D_.empty();
    if (!keepHidden)
        annotationMarkers_->GetActor()->SetVisibility(GetPlacedAnnotationCount() > 0 ? 1 : 0);
    annotationLabels2D_.clear();
    annotationLabels3D_.clear();

    annotationPoints_->Reset();
    const bool quick = IsQuickScan();
    const double zx = scanObjectsX_->sectionImage->GetActor()->GetPosition()[2];
    const double yy = scanObjectsY_->sectionImage->GetActor()->GetPosition()[1];
    for (const AnnotationItem& note : settings.markers.annotations.items) {
        if (!note.HasPosition())
            continue;
        double x = 0.0, y = 0.0, z = 0.0;
        note.GetPosition(x, y, z);
        annotationPoints_->InsertNextPoint(AnnotationLayer, x, y);
        annotationPoints_->InsertNextPoint(AnnotationLayer, x, zx + z);
        if (!quick)
            annotationPoints_->InsertNextPoint(AnnotationLayer, yy + z, y);
    }
    annotationPoints_->Modified();

    const vtkIdType perItem = quick ? 2 : 3;
    if (Shows2DLabels(settings.annotationLabel2D))
        MakeLabels(annotationLabels2D_, annotationPoints_, ColourOf(annotationMarkers_->GetActor()),
                   renderer2D_, !keepHidden, IsBottomRight(settings.annotationLabel2D),
                   [perItem](vtkIdType k) { return k / perItem + 1; });
    if (report)
        NotifyChange(Annotations);
}

namespace {
// Labels go back into (or out of) the renderer; they stay in their list.
void ShowLabels(std::vector<MarkerLabel>& labels2D, const std::vector<MarkerLabel>& labels3D, bool show,
                bool bottomRight, vtkRenderer* renderer2D, vtkRenderer* renderer3D) {
    for (MarkerLabel& label : labels2D) {
        if (show && bottomRight)
            label.AddToRenderer(renderer2D);
        else if (!show)
            label.RemoveFromRenderer(renderer2D);
    }
    RemoveLabels(labels3D, renderer3D);
}
} // namespace

void ModelBase::SetDrillholeMarkersVisible(bool visible) {
    const bool bottomRight = scan_ && IsBottomRight(scan_->userSettings.drillholeLabel2D);
    ShowLabels(drillholeLabels2D_, drillholeLabels3D_, visible, bottomRight, renderer2D_, renderer3D_);
    drillholeMarkers_->GetActor()->SetVisibility(visible ? 1 : 0);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetAnnotationMarkersVisible(bool visible) {
    const bool bottomRight = scan_ && IsBottomRight(scan_->userSettings.annotationLabel2D);
    ShowLabels(annotationLabels2D_, annotationLabels3D_, visible, bottomRight, renderer2D_, renderer3D_);
    annotationMarkers_->GetActor()->SetVisibility(visible ? 1 : 0);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetQsrMarkersVisible(bool visible) {
    distanceMarkers_->GetAssembly()->SetVisibility(visible ? 1 : 0);
    NotifyChange(Visibility);
    RequestRender();
}

namespace {
// Only labels shown beside their glyphs take the marker colour; the 3D ones
// keep theirs. Whether any label was recoloured.
bool RecolourLabels(std::vector<MarkerLabel>& labels, bool bottomRight, const wxColour& colour) {
    if (!bottomRight)
        return false;
    const wxColour disc = LabelDiscColour(colour);
    for (MarkerLabel& label : labels)
        label.SetColors(colour, disc, colour);
    return !labels.empty();
}
} // namespace

void ModelBase::SetDrillholeMarkersColor(const wxColour& colour) {
    const bool recoloured = RecolourLabels(
        drillholeLabels2D_, scan_ && IsBottomRight(scan_->userSettings.drillholeLabel2D), colour);
    Paint(drillholeMarkers_->GetActor(), colour);
    NotifyChange(Colors);
    RequestRender();
    if (recoloured)
        NotifyChange(Drillholes);
}

void ModelBase::SetAnnotationMarkersColor(const wxColour& colour) {
    const bool recoloured = RecolourLabels(
        annotationLabels2D_, scan_ && IsBottomRight(scan_->userSettings.annotationLabel2D), colour);
    Paint(annotationMarkers_->GetActor(), colour);
    NotifyChange(Colors);
    RequestRender();
    if (recoloured)
        NotifyChange(Annotations);
}

wxColour ModelBase::GetDrillholeMarkersColor() const { return ColourOf(drillholeMarkers_->GetActor()); }
wxColour ModelBase::GetAnnotationMarkersColor() const { return ColourOf(annotationMarkers_->GetActor()); }

bool ModelBase::AreDrillholeMarkersVisible() const {
    return drillholeMarkers_->GetActor()->GetVisibility() != 0;
}

bool ModelBase::AreAnnotationMarkersVisible() const {
    return annotationMarkers_->GetActor()->GetVisibility() != 0;
}

bool ModelBase::AreQsrMarkersVisible() const { return distanceMarkers_->GetAssembly()->GetVisibility() != 0; }

vtkPoints* ModelBase::GetDrillholePoints() const { return drillholePoints_; }
vtkPoints* ModelBase::GetAnnotationPoints() const { return annotationPoints_; }
