/*
 * Edits the drill holes and annotations of the open scan and keeps their markers in step. Both
 * kinds share the templates below, which work on a list of slots where an item without a position
 * is a free slot. The cursor methods find, add or remove an item, and each edit of a list ends in
 * a rebuild of its markers, which also sends the change notice. Colour and visibility belong to
 * markers_ and can be set without an open scan.
 */
#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"

#include <vtkImageActor.h>

#include <algorithm>

// Drill holes and annotations: the lists of fixed slots in the scan's user
// settings, edited at the cursor; MarkerDisplay draws them.

namespace {
// An item is at the cursor when it is strictly closer than this, mm.
constexpr double HitRadius = 10.0;

double Square(double v) { return v * v; }

// A drill hole has no depth, so the cursor's depth is ignored; the unused parameter lets
// FindAtCursor call both overloads alike. Offsets of 6 and 8 mm give exactly 100 and miss, 6 and 7
// give 85 and hit.
bool HitsCursor(const DrillHole& hole, double cx, double cy, double) {
    double x = 0.0, y = 0.0;
    hole.GetPosition(x, y);
    return Square(x - cx) + Square(y - cy) < HitRadius * HitRadius;
}

// Depth counts here: a note straight below the cursor is missed once it is 10 mm or more away.
bool HitsCursor(const AnnotationItem& note, double cx, double cy, double cz) {
    double x = 0.0, y = 0.0, z = 0.0;
    note.GetPosition(x, y, z);
    return Square(x - cx) + Square(y - cy) + Square(z - cz) < HitRadius * HitRadius;
}

template <typename Item> int CountPlaced(const MarkerList<Item>& list) {
    return static_cast<int>(std::count_if(list.items.begin(), list.items.end(),
                                          [](const Item& item) { return item.HasPosition(); }));
}

// Returns the first hit in list order, not the nearest: with slot 0 at 9 mm and slot 1 at 1 mm the
// result is 0. The list's size means no hit, an index that ItemAt and RemoveAt reject.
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
    // The cast turns a negative index into a very large number, so one comparison rejects both
    // ends: -1 fails just as the size itself does.
    if (static_cast<unsigned>(index) >= list.items.size())
        return nullptr;
    return &list.items[static_cast<std::size_t>(index)];
}

// Appends a placed item, or places the first free slot (its data stays).
template <typename Item, typename Place> void AddAt(MarkerList<Item>& list, Item fresh, Place&& place) {
    // The first free slot is reused before the list grows. In that case the fresh item is dropped
    // and only the position of the old one is set.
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
    // The size stays the same: removing index 1 from A, B, C gives A, C and a free slot. The index
    // check above ensures that there is a last item to reset.
    std::move(list.items.begin() + index + 1, list.items.end(), list.items.begin() + index);
    list.items.back() = Item::FromJson(Json::Value());
    return true;
}
} // namespace

// Counts slots, free ones included; GetPlacedDrillholeCount counts only those with a position.
int ModelBase::GetDrillholeCount() const {
    return scan_ ? static_cast<int>(scan_->userSettings.markers.drillholes.items.size()) : 0;
}

int ModelBase::GetPlacedDrillholeCount() const {
    return scan_ ? CountPlaced(scan_->userSettings.markers.drillholes) : 0;
}

int ModelBase::FindDrillholeAtCursor() const {
    return scan_ ? FindAtCursor(scan_->userSettings.markers.drillholes, cursorX_, cursorY_, cursorZ_) : 0;
}

// Without a scan the search returns 0, which looks like a valid index, so the scan is tested as
// well.
bool ModelBase::IsDrillholeAtCursor() const { return scan_ && FindDrillholeAtCursor() < GetDrillholeCount(); }

// The pointer leads into the scan's own list, so edits through it change the stored settings; call
// UpdateDrillholeMarkers afterwards to redraw. Do not keep it across a removal, which moves later
// items into earlier slots.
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
    // With nothing at the cursor the search returns the list's size, RemoveAt refuses it, and
    // neither a rebuild nor a notice follows.
    if (scan_ && RemoveAt(scan_->userSettings.markers.drillholes, FindDrillholeAtCursor()))
        RebuildDrillholeMarkers(scan_->userSettings);
}

void ModelBase::RemoveAllDrillholes() {
    if (!scan_)
        return;
    // Drops the slots themselves, unlike a single removal, so the next drill hole is appended to
    // an empty list.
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

// Rebuilds after items were changed from outside, for example through GetDrillhole. Passing false
// lets a caller make several updates and render once.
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
    // The flag comes from the open scan's list, not from the argument, and is false when no scan
    // is open.
    markers_->RebuildDrillholes(settings, GetPlacedDrillholeCount() > 0);
    NotifyChange(Drillholes);
}

void ModelBase::RebuildAnnotationMarkers(const ScanUserSettings& settings, bool report) {
    // Annotations also appear in the section images, whose current offsets are read here.
    // Update2DLayout therefore moves the images before it resizes the markers.
    markers_->RebuildAnnotations(settings, GetPlacedAnnotationCount() > 0, IsQuickScan(),
                                 scanObjectsX_->sectionImage->GetActor()->GetPosition()[2],
                                 scanObjectsY_->sectionImage->GetActor()->GetPosition()[1]);
    // SizeMarkersToFrame passes false, because a new marker size leaves the annotations themselves
    // unchanged.
    if (report)
        NotifyChange(Annotations);
}

const ScanUserSettings* ModelBase::OpenScanSettings() const { return scan_ ? &scan_->userSettings : nullptr; }

void ModelBase::SetDrillholeMarkersVisible(bool visible) {
    markers_->ShowDrillholes(visible, OpenScanSettings());
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetAnnotationMarkersVisible(bool visible) {
    markers_->ShowAnnotations(visible, OpenScanSettings());
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetQsrMarkersVisible(bool visible) {
    markers_->ShowDistances(visible);
    NotifyChange(Visibility);
    RequestRender();
}

void ModelBase::SetDrillholeMarkersColor(const wxColour& colour) {
    // Colors is sent on each call, while the Drillholes notice follows only if the display
    // returned true.
    const bool recoloured = markers_->RecolourDrillholes(colour, OpenScanSettings());
    NotifyChange(Colors);
    RequestRender();
    if (recoloured)
        NotifyChange(Drillholes);
}

void ModelBase::SetAnnotationMarkersColor(const wxColour& colour) {
    const bool recoloured = markers_->RecolourAnnotations(colour, OpenScanSettings());
    NotifyChange(Colors);
    RequestRender();
    if (recoloured)
        NotifyChange(Annotations);
}

wxColour ModelBase::GetDrillholeMarkersColor() const { return markers_->GetDrillholeColour(); }
wxColour ModelBase::GetAnnotationMarkersColor() const { return markers_->GetAnnotationColour(); }

bool ModelBase::AreDrillholeMarkersVisible() const { return markers_->AreDrillholesShown(); }
bool ModelBase::AreAnnotationMarkersVisible() const { return markers_->AreAnnotationsShown(); }
bool ModelBase::AreQsrMarkersVisible() const { return markers_->AreDistancesShown(); }

vtkPoints* ModelBase::GetDrillholePoints() const { return markers_->GetDrillholePoints(); }
vtkPoints* ModelBase::GetAnnotationPoints() const { return markers_->GetAnnotationPoints(); }
