/*
 * Keeps the lines, marks, areas and start point drawn over the scan views, and sets their
 * visibility, colours and places. The constructor adds the props to the renderers and the
 * destructor takes them out; in between they are only hidden, repainted, reshaped or moved. In the
 * 2D view y runs across, z runs upright and x is the layer. Place lays out lines and band for a
 * layout, after which MoveCursorLines and PlaceSlab shift single coordinates, so they have to
 * follow it. Visibility and colours are not stored but read back from the props, including rulers
 * borrowed from the ScaleSet.
 */
#include "base/model/SceneDecorations.h"

#include "base/model/Layout2D.h"
#include "base/model/ScaleSet.h"
#include "base/model/SceneColours.h"
#include "base/model/SceneObjectField.h"
#include "base/scanvol/ScanCoverage.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/ViewHelpers.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <wx/gdicmn.h>

#include <initializer_list>
#include <vector>

namespace {
using Line = SceneDecorations::Line;
using Mark = SceneDecorations::Mark;
using Point = Layout2D::Point;

// The overlay band lets the section image show through.
constexpr std::uint8_t OverlayBandOpacity = 180;
constexpr int AreaLineWidth = 3;
constexpr double SlabDash = 3.0; // mm
// The slab markers stand in front of the lines.
constexpr double MarkerLayer = -1600.0;
// The ambiguous area lies just below the uncovered one, so that both show
// where they meet.
constexpr double AmbiguousAreaDepth = 0.5;

constexpr std::initializer_list<Line> CursorAndSlab = {Line::CursorX,    Line::CursorY,    Line::SlabUpperX,
                                                       Line::SlabLowerX, Line::SlabUpperY, Line::SlabLowerY};
constexpr std::initializer_list<Mark> SlabMarkers = {Mark::SlabMarkerUpper, Mark::SlabMarkerLower};

// A missing prop counts as not shown.
bool IsShownProp(vtkProp* prop) { return prop != nullptr && prop->GetVisibility() != 0; }

void Show(vtkProp* prop, bool shown) { prop->SetVisibility(shown ? 1 : 0); }

void Paint(Scale& ruler, const wxColour& colour) {
    ruler.SetColor(colour.Red(), colour.Green(), colour.Blue());
}

// Arrow heads beside the quick-scan depth ruler, corners in (y, z), pointing
// at the slab bound from above (-1) or below (+1).
void BuildSlabMarker(GenericPolyData& marker, double zSign) {
    // The tip is the origin of the marker, so moving the actor to a slab bound puts the tip
    // exactly on it. A zSign of -1 puts the base at z -15 and +1 puts it at 15, ten to either
    // side.
    const double tip[3] = {MarkerLayer, 0.0, 0.0};
    const double left[3] = {MarkerLayer, -10.0, 15.0 * zSign};
    const double right[3] = {MarkerLayer, 10.0, 15.0 * zSign};
    SetPolyData(marker, CreateTriangle(tip, left, right, true));
}

void PlaceLine(Line3D& line, const Point& from, const Point& to) {
    line.SetPoint1(SceneDecorations::LineLayer, from[0], from[1]);
    line.SetPoint2(SceneDecorations::LineLayer, to[0], to[1]);
}

// Quadrilaterals as two triangles each, in the line layer.
vtkSmartPointer<vtkPolyData> Quads(const std::vector<std::array<Point, 4>>& quads) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    auto triangles = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& quad : quads) {
        const vtkIdType first = points->GetNumberOfPoints();
        for (const Point& p : quad)
            points->InsertNextPoint(SceneDecorations::LineLayer, p[0], p[1]);
        // Both triangles share the diagonal from the first corner to the third, so the corners
        // must come in order round the quadrilateral. For the second one first is 4, which gives
        // 4, 5, 6 and 4, 6, 7.
        const vtkIdType lower[3] = {first, first + 1, first + 2};
        const vtkIdType upper[3] = {first, first + 2, first + 3};
        triangles->InsertNextCell(3, lower);
        triangles->InsertNextCell(3, upper);
    }
    auto polygon = vtkSmartPointer<vtkPolyData>::New();
    polygon->SetPoints(points);
    polygon->SetPolys(triangles);
    return polygon;
}

// The value is an absolute coordinate, not a step; the other two coordinates stay as they are.
void MoveAlong(vtkActor* actor, int axis, double value) {
    double position[3];
    actor->GetPosition(position);
    position[axis] = value;
    actor->SetPosition(position);
}
} // namespace

// Both renderers are used unchecked here and in the destructor, so they must be valid and outlive
// this object.
SceneDecorations::SceneDecorations(vtkRenderer* renderer3D, vtkRenderer* renderer2D, ScaleSet& rulers)
    : renderer3D_(renderer3D), renderer2D_(renderer2D), rulers_(rulers),
      startPoint_(std::make_unique<Cone>(50.0, 200.0)), uncoveredArea_(std::make_unique<GenericPolyData>()),
      ambiguousArea_(std::make_unique<GenericPolyData>()) {
    for (auto& line : lines_)
        line = std::make_unique<Line3D>();
    for (auto& mark : marks_)
        mark = std::make_unique<GenericPolyData>();

    renderer3D_->AddActor(startPoint_->GetActor());
    for (const auto* area : {uncoveredArea_.get(), ambiguousArea_.get()})
        renderer3D_->AddActor(area->GetActor());
    for (const auto& line : lines_)
        renderer2D_->AddViewProp(line->GetActor());
    for (const auto& mark : marks_)
        renderer2D_->AddViewProp(mark->GetActor());
    // The same two area actors join the 2D view as well, so one repaint or move shows in both
    // views.
    for (const auto* area : {uncoveredArea_.get(), ambiguousArea_.get()})
        renderer2D_->AddViewProp(area->GetActor());

    uncoveredArea_->SetLineWidth(AreaLineWidth);
    ambiguousArea_->SetLineWidth(AreaLineWidth);
    At(Mark::DirectionMark).SetLineWidth(AreaLineWidth);
    At(Mark::OverlayBand).SetOpacity(OverlayBandOpacity);
    // The lower slab bounds draw dashed, three on and one off.
    At(Line::SlabLowerX).SetDashes(SlabDash, SlabDash / 3.0);
    At(Line::SlabLowerY).SetDashes(SlabDash, SlabDash / 3.0);
    BuildSlabMarker(At(Mark::SlabMarkerUpper), -1.0);
    BuildSlabMarker(At(Mark::SlabMarkerLower), 1.0);
}

SceneDecorations::~SceneDecorations() {
    renderer3D_->RemoveActor(startPoint_->GetActor());
    for (const auto& line : lines_)
        renderer2D_->RemoveActor(line->GetActor());
    for (const auto& mark : marks_)
        renderer2D_->RemoveActor(mark->GetActor());
    for (const auto* area : {uncoveredArea_.get(), ambiguousArea_.get()}) {
        renderer3D_->RemoveActor(area->GetActor());
        renderer2D_->RemoveActor(area->GetActor());
    }
}

// A quick scan has its own depth and length rulers and the direction mark; an image scan has its
// two depth rulers and the surface line of the Y section instead. The other props follow visible
// alone.
void SceneDecorations::ShowGrid(bool visible, bool quickScan) {
    Show(rulers_.quickScanDepth.GetAssembly(), visible && quickScan);
    Show(rulers_.quickScanLength.GetAssembly(), visible && quickScan);
    Show(rulers_.topView.GetAssembly(), visible);
    Show(rulers_.depth.GetAssembly(), visible);
    Show(rulers_.imageScanDepthHorizontal.GetAssembly(), visible && !quickScan);
    Show(rulers_.imageScanDepthVertical.GetAssembly(), visible && !quickScan);
    Show(At(Line::SurfaceX).GetActor(), visible);
    Show(At(Mark::OverlayBand).GetActor(), visible);
    Show(At(Line::SurfaceY).GetActor(), visible && !quickScan);
    Show(At(Mark::DirectionMark).GetActor(), visible && quickScan);
}

// The top-view ruler speaks for the whole grid, because ShowGrid shows it for both kinds of scan.
bool SceneDecorations::IsGridShown() const { return IsShownProp(rulers_.topView.GetAssembly()); }

// ShowSlab also sets the Y slab bounds and the markers, so for those the later of the two calls
// decides.
void SceneDecorations::ShowCursor(bool visible, bool quickScan) {
    for (Line line : CursorAndSlab)
        Show(At(line).GetActor(), visible);
    for (Mark mark : SlabMarkers)
        Show(At(mark).GetActor(), visible && quickScan);
}

void SceneDecorations::ShowSlab(bool imageScan) {
    Show(At(Line::SlabUpperY).GetActor(), imageScan);
    Show(At(Line::SlabLowerY).GetActor(), imageScan);
    // The markers follow the quick-scan depth ruler, so ShowGrid must have set that ruler before
    // this call for them to match.
    const bool depthRuler = IsShownProp(rulers_.quickScanDepth.GetAssembly());
    for (Mark mark : SlabMarkers)
        Show(At(mark).GetActor(), depthRuler);
}

void SceneDecorations::ShowStartPoint(bool visible) { Show(startPoint_->GetActor(), visible); }

bool SceneDecorations::IsStartPointShown() const { return IsShownProp(startPoint_->GetActor()); }

bool SceneDecorations::IsShown(Line line) const { return IsShownProp(GetLine(line).GetActor()); }

bool SceneDecorations::IsShown(Mark mark) const { return IsShownProp(GetMark(mark).GetActor()); }

void SceneDecorations::PaintBackground(const wxColour& colour) {
    for (vtkRenderer* renderer : {renderer3D_, renderer2D_})
        renderer->SetBackground(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
    // Only pure white or pure black recolours these rulers, to the opposite one; on another
    // background they keep their colour. The quick-scan depth and top-view rulers are left out, as
    // they take the grid colour in PaintGrid.
    const wxColour* rulers = nullptr;
    if (colour == *wxWHITE)
        rulers = wxBLACK;
    else if (colour == *wxBLACK)
        rulers = wxWHITE;
    if (rulers != nullptr)
        for (Scale* ruler :
             {static_cast<Scale*>(&rulers_.quickScanLength), static_cast<Scale*>(&rulers_.depth),
              static_cast<Scale*>(&rulers_.imageScanDepthHorizontal),
              static_cast<Scale*>(&rulers_.imageScanDepthVertical)})
            Paint(*ruler, *rulers);
}

void SceneDecorations::PaintGrid(const wxColour& colour) {
    Paint(rulers_.quickScanDepth, colour);
    Paint(rulers_.topView, colour);
    for (vtkActor* actor : {At(Line::SurfaceX).GetActor(), At(Line::SurfaceY).GetActor(),
                            At(Mark::OverlayBand).GetActor(), At(Mark::DirectionMark).GetActor()})
        ::Paint(actor, colour);
}

void SceneDecorations::PaintCursor(const wxColour& colour) {
    for (Line line : CursorAndSlab)
        ::Paint(At(line).GetActor(), colour);
    for (Mark mark : SlabMarkers)
        ::Paint(At(mark).GetActor(), colour);
}

void SceneDecorations::PaintStartPoint(const wxColour& colour) { ::Paint(startPoint_->GetActor(), colour); }

void SceneDecorations::PaintUncoveredArea(const wxColour& colour) {
    ::Paint(uncoveredArea_->GetActor(), colour);
}

void SceneDecorations::PaintAmbiguousArea(const wxColour& colour) {
    ::Paint(ambiguousArea_->GetActor(), colour);
}

// Either renderer would do, since PaintBackground gives both the same colour.
wxColour SceneDecorations::GetBackgroundColour() const { return ColourOf(renderer3D_->GetBackground()); }

wxColour SceneDecorations::GetGridColour() const {
    double rgb[3] = {0.0, 0.0, 0.0};
    // PaintGrid colours this ruler and PaintBackground leaves it alone, so it holds the grid
    // colour.
    rulers_.topView.GetColor(rgb);
    return ColourOf(rgb);
}

// One line is enough to ask, as PaintCursor gives the cursor lines, slab bounds and markers one
// colour.
wxColour SceneDecorations::GetCursorColour() const { return ColourOf(GetLine(Line::CursorX).GetActor()); }

wxColour SceneDecorations::GetStartPointColour() const { return ColourOf(startPoint_->GetActor()); }

wxColour SceneDecorations::GetUncoveredAreaColour() const { return ColourOf(uncoveredArea_->GetActor()); }

wxColour SceneDecorations::GetAmbiguousAreaColour() const { return ColourOf(ambiguousArea_->GetActor()); }

void SceneDecorations::Place(const Layout2D& l, double cursorX, double cursorY, double overlayShift,
                             bool quickScan) {
    PlaceLine(At(Line::CursorX), {l.a, cursorY}, {l.e, cursorY});
    PlaceLine(At(Line::CursorY), {cursorX, l.d}, {cursorX, l.f});
    // The slab bounds start out on the section line itself. PlaceSlab has to run after this to
    // move them to their offsets, or they lie on the surface line.
    for (Line line : {Line::SlabUpperX, Line::SlabLowerX, Line::SurfaceX})
        PlaceLine(At(line), l.sectionLineX[0], l.sectionLineX[1]);
    for (Line line : {Line::SlabUpperY, Line::SlabLowerY, Line::SurfaceY})
        PlaceLine(At(line), l.sectionLineY[0], l.sectionLineY[1]);

    // The band is a strip of height s that ends at l.h and is as wide as the X section line: with
    // l.h at 100 and a shift of 20 it covers 80 to 100.
    const double s = overlayShift;
    const double left = l.sectionLineX[0][0];
    const double right = l.sectionLineX[1][0];
    std::vector<std::array<Point, 4>> band{
        {Point{left, l.h - s}, {right, l.h - s}, {right, l.h}, {left, l.h}}};
    // An image scan also shows the Y section, whose depth runs across, so its strip stands upright
    // from l.k - s to l.k.
    if (!quickScan)
        band.push_back({Point{l.k - s, l.m0}, {l.k - s, l.m}, {l.k, l.m}, {l.k, l.m0}});
    SetPolyData(At(Mark::OverlayBand), Quads(band));
}

// The X line runs across and takes the vertical cursor value as its z; the Y line stands upright
// and takes the horizontal value as its y.
void SceneDecorations::MoveCursorLines(double cursorX, double cursorY) {
    At(Line::CursorX).SetZ(cursorY);
    At(Line::CursorY).SetY(cursorX);
}

// The bounds are offsets from where each section starts: sectionX 100 with z1 10 and z2 40 gives
// 110 and 140. The X section has its depth along z, the Y section along y. The markers follow the
// X section alone.
void SceneDecorations::PlaceSlab(double sectionX, double sectionY, double z1, double z2) {
    At(Line::SlabUpperX).SetZ(sectionX + z1);
    At(Line::SlabLowerX).SetZ(sectionX + z2);
    At(Line::SlabUpperY).SetY(sectionY + z1);
    At(Line::SlabLowerY).SetY(sectionY + z2);
    MoveAlong(At(Mark::SlabMarkerUpper).GetActor(), 2, sectionX + z1);
    MoveAlong(At(Mark::SlabMarkerLower).GetActor(), 2, sectionX + z2);
}

// Sets only the markers' y; PlaceSlab sets their z, so the two calls can come in either order.
void SceneDecorations::MoveSlabMarkers(double horizontal) {
    for (Mark mark : SlabMarkers)
        MoveAlong(At(mark).GetActor(), 1, horizontal);
}

void SceneDecorations::MoveDirectionMark(double horizontal) {
    MoveAlong(At(Mark::DirectionMark).GetActor(), 1, horizontal);
}

// The corners are in the mark's own coordinates and the position then moves the actor as a whole.
// A later MoveDirectionMark replaces only the y of that position.
void SceneDecorations::ShapeDirectionMark(const std::array<Position, 3>& corners, const Position& position) {
    directionMarkCorners_ = corners;
    const auto& c = directionMarkCorners_;
    GenericPolyData& mark = At(Mark::DirectionMark);
    SetPolyData(mark, CreateTriangle(c[0].data(), c[1].data(), c[2].data(), false));
    mark.GetActor()->SetPosition(position[0], position[1], position[2]);
}

void SceneDecorations::PlaceStartPoint(const Position& position) {
    startPoint_->GetActor()->SetPosition(position[0], position[1], position[2]);
}

SceneDecorations::Position SceneDecorations::GetStartPointPosition() const {
    Position position;
    startPoint_->GetActor()->GetPosition(position.data());
    return position;
}

// Only remembered here: areas already built keep their look until the next BuildAreas.
void SceneDecorations::SetUnscannedAreaStyle(double lineWidth, double barLength) {
    uncoveredLineWidth_ = lineWidth;
    uncoveredBarLength_ = barLength;
}

// Renews the shapes from the scan but does not move the actors, which is left to PlaceAreas. The
// dense flag bears on the ambiguous area only.
void SceneDecorations::BuildAreas(const HDF::Scan& scan, bool dense) {
    SetPolyData(*uncoveredArea_, HDF::BuildCoverage(scan, uncoveredLineWidth_, uncoveredBarLength_));
    SetPolyData(*ambiguousArea_, BuildCorruptSweepsPolyData(scan, dense));
}

void SceneDecorations::PlaceAreas(double top) {
    // The order counts: the uncovered area comes first and the ambiguous one second, as the latter
    // is to lie deeper.
    vtkProp3D* areas[] = {uncoveredArea_->GetActor(), ambiguousArea_->GetActor()};
    PlaceAlongAxis(areas, 2, 0, top, AmbiguousAreaDepth);
}
