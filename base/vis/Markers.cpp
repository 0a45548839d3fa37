#include "base/vis/Markers.h"
#include "base/vis/LineGeometry.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCellArray.h>
#include <vtkGlyph3D.h>
#include <vtkMath.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// The calibration mark is drawn at this depth (x), nearer the camera than
// the images.
constexpr double CalibrationDepth = -1600.0;
// Arrowheads lie 1 mm in front of the distance line's plane.
constexpr double ArrowLift = 1.0;
constexpr double ArrowHalfWidth = 10.0;
constexpr double ArrowLength = 15.0;

// A closed circle of `corners` corners about the origin in the plane x = 0,
// its points appended and its sides added as line cells.
void AddCircle(vtkPoints* points, vtkCellArray* lines, double radius, int corners) {
    const vtkIdType first = points->GetNumberOfPoints();
    for (int i = 0; i < corners; ++i) {
        const double theta = vtkMath::RadiansFromDegrees(360.0 * i / corners);
        points->InsertNextPoint(0.0, radius * std::cos(theta), radius * std::sin(theta));
    }
    for (int i = 0; i < corners; ++i) {
        const vtkIdType side[2] = {first + i, first + (i + 1) % corners};
        lines->InsertNextCell(2, side);
    }
}

// Line cells between the given point pairs.
void AddSegments(vtkCellArray* lines, std::initializer_list<std::array<vtkIdType, 2>> pairs) {
    for (const auto& pair : pairs)
        lines->InsertNextCell(2, pair.data());
}

// A glyph of (y, z) spokes followed by a 36-sided circle, in the plane x = 0.
vtkSmartPointer<vtkPolyData> SpokesInCircle(std::initializer_list<std::array<double, 2>> spokeEnds,
                                            double radius) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& end : spokeEnds)
        points->InsertNextPoint(0.0, end[0], end[1]);
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); i += 2)
        AddSegments(lines, {{i, i + 1}});
    AddCircle(points, lines, radius, 36);
    auto glyph = vtkSmartPointer<vtkPolyData>::New();
    glyph->SetPoints(points);
    glyph->SetLines(lines);
    return glyph;
}

vtkSmartPointer<vtkPolyDataMapper> MapperOf(vtkAlgorithmOutput* port) {
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(port);
    return mapper;
}

vtkSmartPointer<vtkPolyDataMapper> MapperOf(vtkPolyData* data) {
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(data);
    return mapper;
}

} // namespace

CalibrationMarker::CalibrationMarker() : points_(vtkSmartPointer<vtkPoints>::New()) {
    points_->SetDataTypeToDouble();
    points_->SetNumberOfPoints(20);
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    // A cross of arms 20, a diamond through the points at 30, a circle of 12.
    AddSegments(lines, {{0, 1}, {2, 3}, {4, 7}, {7, 5}, {5, 6}, {6, 4}});
    for (vtkIdType i = 8; i < 20; ++i)
        AddSegments(lines, {{i, i < 19 ? i + 1 : 8}});
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points_);
    polyData->SetLines(lines);
    AppendStage(MapperOf(polyData));
    Connect();
    SetColor(255, 0, 0);
    SetPosition(0.0, 0.0);
}

void CalibrationMarker::SetPosition(double y, double z) {
    const double x = CalibrationDepth;
    const double ends[8][2] = {{y - 20, z}, {y + 20, z}, {y, z - 20}, {y, z + 20},
                               {y - 30, z}, {y + 30, z}, {y, z - 30}, {y, z + 30}};
    for (vtkIdType i = 0; i < 8; ++i)
        points_->SetPoint(i, x, ends[i][0], ends[i][1]);
    for (vtkIdType i = 8; i < 20; ++i) {
        const double theta = vtkMath::RadiansFromDegrees(30.0 * static_cast<double>(i - 8));
        points_->SetPoint(i, x, y + 12.0 * std::cos(theta), z + 12.0 * std::sin(theta));
    }
    points_->Modified();
}

GlyphMarkers::GlyphMarkers(vtkPoints* positions, vtkSmartPointer<vtkPolyData> glyph) {
    auto centres = vtkSmartPointer<vtkPolyData>::New();
    centres->SetPoints(positions);
    // VTK's defaults place each copy unscaled and unrotated: there are no
    // scalars or vectors.
    glyphs_ = vtkSmartPointer<vtkGlyph3D>::New();
    glyphs_->SetInputData(centres);
    glyphs_->SetSourceData(glyph);
    glyphs_->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
    AppendStage(MapperOf(glyphs_->GetOutputPort()));
    Connect();
    SetLineWidth(2);
}

void GlyphMarkers::SetSize(double factor) { glyphs_->SetScaleFactor(factor); }

DrillholeMarkers::DrillholeMarkers(vtkPoints* positions) : GlyphMarkers(positions, Glyph()) {
    SetColor(255, 255, 0);
}

vtkSmartPointer<vtkPolyData> DrillholeMarkers::Glyph() {
    return SpokesInCircle({{-20, 0}, {20, 0}, {0, -20}, {0, 20}}, 12.0);
}

AnnotationMarkers::AnnotationMarkers(vtkPoints* positions) : GlyphMarkers(positions, Glyph()) {
    SetColor(255, 0, 255);
}

vtkSmartPointer<vtkPolyData> AnnotationMarkers::Glyph() {
    return SpokesInCircle(
        {{-15, 0}, {-3.75, 0}, {0, -15}, {0, -3.75}, {15, 0}, {3.75, 0}, {0, 15}, {0, 3.75}}, 15.0);
}

DistanceMarkers::DistanceMarkers(vtkPoints* points)
    : assembly_(vtkSmartPointer<vtkAssembly>::New()), points_(points) {
    // A change of the visible depth moves every distance marker: the actors
    // stay, their geometry is made anew.
    for (Part* part : {&coloured_, &black_}) {
        part->mapper->SetInputData(vtkSmartPointer<vtkPolyData>::New());
        part->actor->SetMapper(part->mapper);
        assembly_->AddPart(part->actor);
    }
    SetColor(255, 255, 0);
    black_.actor->GetProperty()->SetColor(0.0, 0.0, 0.0);
}

void DistanceMarkers::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    coloured_.actor->GetProperty()->SetColor(r / 255.0, g / 255.0, b / 255.0);
}

void DistanceMarkers::GetColor(double rgb[3]) const { coloured_.actor->GetProperty()->GetColor(rgb); }

void DistanceMarkers::Update() {
    // The dashes alternate between the two actors and cover each line once.
    LineGeometry coloured, black;
    const vtkIdType count = points_->GetNumberOfPoints();
    for (vtkIdType k = 0; 2 * k + 1 < count; ++k) {
        LineGeometry::Point a, b;
        points_->GetPoint(2 * k, a.data());
        points_->GetPoint(2 * k + 1, b.data());
        coloured.Dashes(a, b, Dash, Dash);
        black.Dashes(a, b, Dash, Dash, Dash);
    }
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        points_->GetPoint(i, p);
        // The tip lies on the end point, the base away from the other end.
        const double s = i % 2 == 0 ? ArrowLength : -ArrowLength;
        const double x = p[0] - ArrowLift;
        coloured.Triangle({x, p[1], p[2]}, {x, p[1] - ArrowHalfWidth, p[2] + s},
                          {x, p[1] + ArrowHalfWidth, p[2] + s});
    }
    coloured_.mapper->SetInputData(coloured.PolyData());
    black_.mapper->SetInputData(black.PolyData());
}
