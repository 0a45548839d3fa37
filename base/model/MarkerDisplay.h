#pragma once

#include "base/model/MarkerLabel.h"

#include <vtkSmartPointer.h>
#include <wx/colour.h>

#include <memory>
#include <vector>

class AnnotationMarkers;
class DistanceMarkers;
class DrillholeMarkers;
class vtkPoints;
class vtkRenderer;
namespace HDF {
struct ScanUserSettings;
}

// How the drill holes, annotations and measured distances of a scan are drawn
// in the 2D view: the points the glyphs stand on, the glyphs, their numbered
// labels and the distance lines. It draws lists it is handed and never
// changes them; the open scan's lists belong to its document. Where a label
// goes follows the list's 2D label setting ("bottom_right" beside its glyph).
class MarkerDisplay {
public:
    // Adds the glyphs, hidden until a scan places items, and the distance
    // lines to the 2D renderer, which outlives the display. No label goes
    // into the 3D view: the lists' 3D label setting only knows "off".
    explicit MarkerDisplay(vtkRenderer* renderer2D);
    ~MarkerDisplay();
    MarkerDisplay(const MarkerDisplay&) = delete;
    MarkerDisplay& operator=(const MarkerDisplay&) = delete;

    // One point and label per placed drill hole; the glyphs are shown when
    // any item is placed.
    void RebuildDrillholes(const HDF::ScanUserSettings& settings, bool anyPlaced);
    // Two points per placed annotation, in the top view and the X section
    // (whose image stands at depth sectionX), and for image scans a third in
    // the Y section (at sectionY). While the glyphs are hidden the labels stay
    // out of the renderer but still follow the list, so that showing them
    // again shows the current items.
    void RebuildAnnotations(const HDF::ScanUserSettings& settings, bool anyPlaced, bool quickScan,
                            double sectionX, double sectionY);
    // Glyphs and 2D labels drawn that many times their own size; the labels
    // take it at their next rebuild.
    void SetSize(double factor);
    double GetSize() const { return size_; }
    // Two points per valid distance: at the top of the X section and at
    // bottom, mm.
    void PlaceDistances(const HDF::ScanUserSettings& settings, double bottom);

    // settings are the open scan's, null without one: only labels beside
    // their glyphs come back with them.
    void ShowDrillholes(bool visible, const HDF::ScanUserSettings* settings);
    void ShowAnnotations(bool visible, const HDF::ScanUserSettings* settings);
    void ShowDistances(bool visible);
    bool AreDrillholesShown() const;
    bool AreAnnotationsShown() const;
    bool AreDistancesShown() const;

    // Whether a label took the colour too (only labels beside their glyphs
    // do).
    bool RecolourDrillholes(const wxColour& colour, const HDF::ScanUserSettings* settings);
    bool RecolourAnnotations(const wxColour& colour, const HDF::ScanUserSettings* settings);
    void RecolourDistances(const wxColour& colour);
    wxColour GetDrillholeColour() const;
    wxColour GetAnnotationColour() const;
    wxColour GetDistanceColour() const;

    vtkPoints* GetDrillholePoints() const;
    vtkPoints* GetAnnotationPoints() const;
    vtkPoints* GetDistancePoints() const;
    const std::vector<MarkerLabel>& GetDrillholeLabels2D() const { return drillholeLabels2D_; }
    const std::vector<MarkerLabel>& GetAnnotationLabels2D() const { return annotationLabels2D_; }

private:
    vtkRenderer* renderer2D_;
    vtkSmartPointer<vtkPoints> drillholePoints_;
    vtkSmartPointer<vtkPoints> annotationPoints_;
    vtkSmartPointer<vtkPoints> distancePoints_;
    std::unique_ptr<DrillholeMarkers> drillholes_;
    std::unique_ptr<AnnotationMarkers> annotations_;
    std::unique_ptr<DistanceMarkers> distances_;
    double size_ = 1.0;
    std::vector<MarkerLabel> drillholeLabels2D_;
    std::vector<MarkerLabel> annotationLabels2D_;
};
