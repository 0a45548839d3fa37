#pragma once

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <vector>

class vtkActor;
class vtkAssembly;
class vtkPolyData;

// Line cells and filled triangles of one drawn part, in scene coordinates.
// Dashed lines are real geometry because VTK's OpenGL2 back end ignores line
// stipple.
class LineGeometry {
public:
    using Point = std::array<double, 3>;

    // A geometry holds at most this many dashes; further dashed lines are
    // drawn solid, so that a huge length from a damaged scan cannot exhaust
    // memory.
    static constexpr long MaxDashes = 100000;

    LineGeometry();

    void Line(const Point& a, const Point& b);
    void Polyline(const std::vector<Point>& corners, bool closed);
    void Triangle(const Point& a, const Point& b, const Point& c);
    // Pieces `dash` long, `dash + gap` apart, the first starting `phase` after
    // a and the last cut off at b. Nothing for a non-finite length.
    void Dashes(const Point& a, const Point& b, double dash, double gap, double phase = 0.0);

    // Shares the points and cells.
    vtkSmartPointer<vtkPolyData> PolyData() const;

private:
    vtkIdType Add(const Point& p);

    vtkNew<vtkPoints> points_;
    vtkNew<vtkCellArray> lines_;
    vtkNew<vtkCellArray> polys_;
    long dashesLeft_ = MaxDashes;
};

// The colour of the assembly's first part as bytes (each component x 255 +
// 0.5, truncated); black when that part is missing or no vtkActor.
std::array<std::uint8_t, 3> FirstPartColorBytes(vtkAssembly* assembly);
// The first part when it is a vtkActor, else null.
vtkActor* FirstActorPart(vtkAssembly* assembly);
