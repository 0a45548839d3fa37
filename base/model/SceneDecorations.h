#pragma once

#include <wx/colour.h>

#include <array>
#include <cstddef>
#include <memory>

class Cone;
class GenericPolyData;
class Line3D;
class ScaleSet;
class vtkRenderer;
struct Layout2D;
namespace HDF {
class Scan;
}

// What the model draws around the scan data: the start-point cone, the 2D
// view's cursor, slab and surface lines, the overlay band, the slab markers,
// the quick-scan direction mark and the uncovered and ambiguous areas, with
// the colours and visibility the user gives them, the rulers' colour and
// visibility and the background under all of it. The objects are the one
// store of their colours and visibility: the getters read them back. The
// objects join the renderers they are handed and leave them with the
// decorations; the renderers and the rulers outlive the decorations.
class SceneDecorations {
public:
    using Position = std::array<double, 3>; // mm, (depth, along X, along Y)
    // The 2D view's layer of lines along the depth axis, before the images.
    static constexpr double LineLayer = -1500.0;

    enum class Line : std::size_t {
        CursorX,
        CursorY,
        SlabUpperX,
        SlabLowerX,
        SlabUpperY,
        SlabLowerY,
        SurfaceX,
        SurfaceY,
    };
    enum class Mark : std::size_t { OverlayBand, SlabMarkerUpper, SlabMarkerLower, DirectionMark };

    SceneDecorations(vtkRenderer* renderer3D, vtkRenderer* renderer2D, ScaleSet& rulers);
    ~SceneDecorations();
    SceneDecorations(const SceneDecorations&) = delete;
    SceneDecorations& operator=(const SceneDecorations&) = delete;

    // The grid is the rulers with the surface lines, the overlay band and the
    // direction mark; quick scans show their own rulers and the mark, image
    // scans the image-scan depth rulers and the Y surface line.
    void ShowGrid(bool visible, bool quickScan);
    bool IsGridShown() const;
    // The cursor and slab lines, and the slab markers for quick scans only.
    void ShowCursor(bool visible, bool quickScan);
    // After the cursor moved: the Y slab lines belong to image scans, the
    // slab markers go with the quick-scan depth ruler.
    void ShowSlab(bool imageScan);
    void ShowStartPoint(bool visible);
    bool IsStartPointShown() const;
    bool IsShown(Line line) const;
    bool IsShown(Mark mark) const;

    // A plain white or black background turns the rulers beside the images
    // black or white; the grid-coloured rulers keep the grid's colour.
    void PaintBackground(const wxColour& colour);
    void PaintGrid(const wxColour& colour);
    void PaintCursor(const wxColour& colour);
    void PaintStartPoint(const wxColour& colour);
    void PaintUncoveredArea(const wxColour& colour);
    void PaintAmbiguousArea(const wxColour& colour);
    wxColour GetBackgroundColour() const;
    wxColour GetGridColour() const;
    wxColour GetCursorColour() const;
    wxColour GetStartPointColour() const;
    wxColour GetUncoveredAreaColour() const;
    wxColour GetAmbiguousAreaColour() const;

    // The lines' ends and the overlay band as the 2D layout has them; the
    // band is overlayShift deep above the X section's surface line and, for
    // image scans, beside the Y section's.
    void Place(const Layout2D& layout, double cursorX, double cursorY, double overlayShift, bool quickScan);
    void MoveCursorLines(double cursorX, double cursorY);
    // The slab from depth z1 to z2 below the X and Y sections' surfaces.
    void PlaceSlab(double sectionX, double sectionY, double z1, double z2);
    // Across the 2D view, where its edges are known.
    void MoveSlabMarkers(double horizontal);
    void MoveDirectionMark(double horizontal);
    // A triangle on the corners (an empty one for a scan without direction).
    void ShapeDirectionMark(const std::array<Position, 3>& corners, const Position& position);
    const std::array<Position, 3>& GetDirectionMarkCorners() const { return directionMarkCorners_; }
    void PlaceStartPoint(const Position& position);
    Position GetStartPointPosition() const;

    // Taken up when the next scan builds its areas.
    void SetUnscannedAreaStyle(double lineWidth, double barLength);
    // dense asks for the dense mark of corrupt sweeps.
    void BuildAreas(const HDF::Scan& scan, bool dense);
    // Both areas at depth top, the ambiguous one just below so that both
    // show where they meet.
    void PlaceAreas(double top);

    const Line3D& GetLine(Line line) const { return *lines_[static_cast<std::size_t>(line)]; }
    const GenericPolyData& GetMark(Mark mark) const { return *marks_[static_cast<std::size_t>(mark)]; }

private:
    Line3D& At(Line line) { return *lines_[static_cast<std::size_t>(line)]; }
    GenericPolyData& At(Mark mark) { return *marks_[static_cast<std::size_t>(mark)]; }

    vtkRenderer* renderer3D_;
    vtkRenderer* renderer2D_;
    ScaleSet& rulers_;
    std::array<std::unique_ptr<Line3D>, 8> lines_;
    std::array<std::unique_ptr<GenericPolyData>, 4> marks_;
    std::unique_ptr<Cone> startPoint_;
    std::unique_ptr<GenericPolyData> uncoveredArea_;
    std::unique_ptr<GenericPolyData> ambiguousArea_;
    double uncoveredLineWidth_ = 0.1;
    double uncoveredBarLength_ = 0.5;
    std::array<Position, 3> directionMarkCorners_{};
};
