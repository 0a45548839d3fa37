/*
 * Keeps the 2D view's glyphs, distance lines and number labels in step with the scan settings. The
 * rebuild methods refill the point sets on which the marker objects were constructed, then discard
 * the labels and make new ones from the same points, so the points must be complete first. The
 * show and recolour methods change what already exists without rebuilding it. Visibility and
 * colour are held by the actors themselves and read back from there.
 */
#include "base/model/MarkerDisplay.h"

#include "base/model/SceneColours.h"
#include "base/scan/AnnotationItem.h"
#include "base/scan/DistanceItem.h"
#include "base/scan/DrillHole.h"
#include "base/scan/ScanUserSettings.h"
#include "base/vis/Markers.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPoints.h>
#include <vtkRenderer.h>

#include <string>

namespace {
// The 2D view's layers along x, nearest to the viewer last.
constexpr double DrillholeLayer = -100.0;
constexpr double AnnotationLayer = -1600.0;
constexpr double DistanceLayer = -1600.0;
// Distance lines start this far below the top edge of the X section, mm.
constexpr double DistanceTop = 15.0;
constexpr double LabelScale = 24.0;
// How far "bottom_right" moves a label from its glyph, mm along y and z.
constexpr double LabelShift = 32.0;

// Works on copies of the list's elements, so it relies on a copied label standing for the same
// objects in the renderer.
void RemoveLabels(const std::vector<MarkerLabel>& labels, vtkRenderer* renderer) {
    for (MarkerLabel label : labels)
        label.RemoveFromRenderer(renderer);
}

// One label per point of points, numbered by number(k), in the 2D view.
template <typename Number>
void MakeLabels(std::vector<MarkerLabel>& labels, vtkPoints* points, const wxColour& colour,
                vtkRenderer* renderer, bool addToRenderer, bool shift, double size, Number&& number) {
    const wxColour disc = LabelDiscColour(colour);
    for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) {
        MarkerLabel label;
        label.SetText(std::to_string(number(k)));
        // The pointer refers to storage inside the point set that the next GetPoint call may
        // overwrite, so the coordinates are used at once.
        const double* p = points->GetPoint(k);
        label.SetPosition(p[0], p[1], p[2]);
        label.SetScale(LabelScale * size);
        label.SetCamera(renderer->GetActiveCamera());
        label.SetColors(colour, disc, colour);
        // A label left out here still enters the list, so ShowLabels can add it to the renderer
        // later.
        if (addToRenderer)
            label.AddToRenderer(renderer);
        labels.push_back(label);
    }
    // The shift grows with the marker size: at size 0.5 a label moves 16 mm along y and z.
    if (shift)
        for (MarkerLabel& label : labels) {
            const auto p = label.GetPosition();
            label.SetPosition(p[0], p[1] + LabelShift * size, p[2] + LabelShift * size);
        }
}

bool Shows2DLabels(const Enum<Label2DVisibility>& visibility) {
    return static_cast<std::int32_t>(visibility) != static_cast<std::int32_t>(Label2DVisibility::off);
}

bool IsBottomRight(const Enum<Label2DVisibility>& visibility) {
    return static_cast<std::int32_t>(visibility) ==
           static_cast<std::int32_t>(Label2DVisibility::bottom_right);
}

// Labels go back into (or out of) the renderer; they stay in their list.
void ShowLabels(std::vector<MarkerLabel>& labels, bool show, bool bottomRight, vtkRenderer* renderer) {
    // With show set but bottomRight unset neither branch runs, and the labels stay as they are.
    for (MarkerLabel& label : labels) {
        if (show && bottomRight)
            label.AddToRenderer(renderer);
        else if (!show)
            label.RemoveFromRenderer(renderer);
    }
}

// Only labels shown beside their glyphs take the marker colour. Whether any
// label was recoloured.
bool RecolourLabels(std::vector<MarkerLabel>& labels, bool bottomRight, const wxColour& colour) {
    if (!bottomRight)
        return false;
    const wxColour disc = LabelDiscColour(colour);
    for (MarkerLabel& label : labels)
        label.SetColors(colour, disc, colour);
    // An empty list gives false, as nothing on screen has changed.
    return !labels.empty();
}

void Show(vtkProp* prop, bool shown) { prop->SetVisibility(shown ? 1 : 0); }
} // namespace

// Members are initialised in the order of their declaration, so the point sets must be declared
// before the marker objects built on them.
MarkerDisplay::MarkerDisplay(vtkRenderer* renderer2D)
    : renderer2D_(renderer2D), drillholePoints_(vtkSmartPointer<vtkPoints>::New()),
      annotationPoints_(vtkSmartPointer<vtkPoints>::New()),
      distancePoints_(vtkSmartPointer<vtkPoints>::New()),
      drillholes_(std::make_unique<DrillholeMarkers>(drillholePoints_)),
      annotations_(std::make_unique<AnnotationMarkers>(annotationPoints_)),
      distances_(std::make_unique<DistanceMarkers>(distancePoints_)) {
    renderer2D_->AddViewProp(distances_->GetAssembly());
    for (vtkActor* glyphs : {drillholes_->GetActor(), annotations_->GetActor()}) {
        renderer2D_->AddViewProp(glyphs);
        // Glyphs start hidden until a rebuild or a show call turns them on.
        Show(glyphs, false);
    }
}

// The renderer holds its own references to the props, so without these removals it would go on
// drawing them after this object is gone.
MarkerDisplay::~MarkerDisplay() {
    RemoveLabels(drillholeLabels2D_, renderer2D_);
    RemoveLabels(annotationLabels2D_, renderer2D_);
    renderer2D_->RemoveViewProp(distances_->GetAssembly());
    renderer2D_->RemoveActor(drillholes_->GetActor());
    renderer2D_->RemoveActor(annotations_->GetActor());
}

void MarkerDisplay::RebuildDrillholes(const HDF::ScanUserSettings& settings, bool anyPlaced) {
    drillholePoints_->Reset();
    // Holes without a position add no point, and labels are numbered by point: if the second of
    // three holes is unplaced, the third gets label 2.
    for (const DrillHole& hole : settings.markers.drillholes.items) {
        if (!hole.HasPosition())
            continue;
        double x = 0.0, y = 0.0;
        hole.GetPosition(x, y);
        drillholePoints_->InsertNextPoint(DrillholeLayer, x, y);
    }
    // Inserting points does not mark the set as changed; without this call the glyphs would keep
    // their old places.
    drillholePoints_->Modified();
    Show(drillholes_->GetActor(), anyPlaced);
    // The old labels must leave the renderer before the list is cleared, or nothing here could
    // remove them any more.
    RemoveLabels(drillholeLabels2D_, renderer2D_);
    drillholeLabels2D_.clear();
    if (Shows2DLabels(settings.drillholeLabel2D))
        MakeLabels(drillholeLabels2D_, drillholePoints_, GetDrillholeColour(), renderer2D_, true,
                   IsBottomRight(settings.drillholeLabel2D), size_, [](vtkIdType k) { return k + 1; });
}

void MarkerDisplay::RebuildAnnotations(const HDF::ScanUserSettings& settings, bool anyPlaced, bool quickScan,
                                       double sectionX, double sectionY) {
    RemoveLabels(annotationLabels2D_, renderer2D_);
    // Read before the list is cleared and the actor changed. Hidden glyphs count as deliberately
    // hidden only if labels exist from an earlier rebuild; on the first one the list is empty, so
    // anyPlaced decides.
    const bool keepHidden = !AreAnnotationsShown() && !annotationLabels2D_.empty();
    if (!keepHidden)
        Show(annotations_->GetActor(), anyPlaced);
    annotationLabels2D_.clear();

    annotationPoints_->Reset();
    for (const AnnotationItem& note : settings.markers.annotations.items) {
        if (!note.HasPosition())
            continue;
        double x = 0.0, y = 0.0, z = 0.0;
        note.GetPosition(x, y, z);
        // One note is marked in each view: in the top view at (x, y), in the X section at depth z
        // below sectionX, and, except in a quick scan, in the Y section at depth z beside
        // sectionY.
        annotationPoints_->InsertNextPoint(AnnotationLayer, x, y);
        annotationPoints_->InsertNextPoint(AnnotationLayer, x, sectionX + z);
        if (!quickScan)
            annotationPoints_->InsertNextPoint(AnnotationLayer, sectionY + z, y);
    }
    annotationPoints_->Modified();

    // Must equal the number of points inserted per note above, so that a note's labels share one
    // number: with three, points 3, 4 and 5 all give 2; with two, points 2 and 3 do.
    const vtkIdType perItem = quickScan ? 2 : 3;
    if (Shows2DLabels(settings.annotationLabel2D))
        MakeLabels(annotationLabels2D_, annotationPoints_, GetAnnotationColour(), renderer2D_, !keepHidden,
                   IsBottomRight(settings.annotationLabel2D), size_,
                   [perItem](vtkIdType k) { return k / perItem + 1; });
}

// Only the glyphs change at once; existing labels keep their scale and shift until the next
// rebuild uses size_.
void MarkerDisplay::SetSize(double factor) {
    size_ = factor;
    drillholes_->SetSize(factor);
    annotations_->SetSize(factor);
}

void MarkerDisplay::PlaceDistances(const HDF::ScanUserSettings& settings, double bottom) {
    distancePoints_->Reset();
    for (const DistanceItem& item : settings.markers.distances.items) {
        if (!item.IsValid())
            continue;
        // Each valid distance adds two points, the ends of one vertical line at its value. Invalid
        // items must add neither, to keep the pairs intact.
        distancePoints_->InsertNextPoint(DistanceLayer, item.GetValue(), DistanceTop);
        distancePoints_->InsertNextPoint(DistanceLayer, item.GetValue(), bottom);
    }
    distancePoints_->Modified();
    distances_->Update();
}

void MarkerDisplay::ShowDrillholes(bool visible, const HDF::ScanUserSettings* settings) {
    // Without settings bottomRight is false, so labels can be hidden but are not put back.
    ShowLabels(drillholeLabels2D_, visible, settings && IsBottomRight(settings->drillholeLabel2D),
               renderer2D_);
    Show(drillholes_->GetActor(), visible);
}

void MarkerDisplay::ShowAnnotations(bool visible, const HDF::ScanUserSettings* settings) {
    ShowLabels(annotationLabels2D_, visible, settings && IsBottomRight(settings->annotationLabel2D),
               renderer2D_);
    Show(annotations_->GetActor(), visible);
}

void MarkerDisplay::ShowDistances(bool visible) { Show(distances_->GetAssembly(), visible); }

bool MarkerDisplay::AreDrillholesShown() const { return drillholes_->GetActor()->GetVisibility() != 0; }
bool MarkerDisplay::AreAnnotationsShown() const { return annotations_->GetActor()->GetVisibility() != 0; }
bool MarkerDisplay::AreDistancesShown() const { return distances_->GetAssembly()->GetVisibility() != 0; }

// Without settings only the glyphs are painted and the result is false.
bool MarkerDisplay::RecolourDrillholes(const wxColour& colour, const HDF::ScanUserSettings* settings) {
    const bool recoloured =
        RecolourLabels(drillholeLabels2D_, settings && IsBottomRight(settings->drillholeLabel2D), colour);
    Paint(drillholes_->GetActor(), colour);
    return recoloured;
}

bool MarkerDisplay::RecolourAnnotations(const wxColour& colour, const HDF::ScanUserSettings* settings) {
    const bool recoloured =
        RecolourLabels(annotationLabels2D_, settings && IsBottomRight(settings->annotationLabel2D), colour);
    Paint(annotations_->GetActor(), colour);
    return recoloured;
}

void MarkerDisplay::RecolourDistances(const wxColour& colour) {
    distances_->SetColor(colour.Red(), colour.Green(), colour.Blue());
}

// Labels made in a rebuild take their colour from here, so they match the glyphs as last painted.
wxColour MarkerDisplay::GetDrillholeColour() const { return ColourOf(drillholes_->GetActor()); }
wxColour MarkerDisplay::GetAnnotationColour() const { return ColourOf(annotations_->GetActor()); }

wxColour MarkerDisplay::GetDistanceColour() const {
    double rgb[3] = {0.0, 0.0, 0.0};
    distances_->GetColor(rgb);
    return ColourOf(rgb);
}

// These are the live point sets, not copies: the next rebuild or placement replaces their
// contents.
vtkPoints* MarkerDisplay::GetDrillholePoints() const { return drillholePoints_; }
vtkPoints* MarkerDisplay::GetAnnotationPoints() const { return annotationPoints_; }
vtkPoints* MarkerDisplay::GetDistancePoints() const { return distancePoints_; }
