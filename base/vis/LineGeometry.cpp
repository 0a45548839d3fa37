/*
 * Collects the points, line cells and triangles of one drawn part and hands them out as a
 * vtkPolyData. Each shape appends its own points through Add and then a cell naming their ids, so
 * corners are not merged between shapes. Dashes breaks a line into Line calls under a budget
 * shared by the whole geometry. Two helpers read an assembly's first actor and its colour.
 */
#include "base/vis/LineGeometry.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <algorithm>
#include <cmath>

// Double coordinates keep long rulers' ticks exactly where they belong.
LineGeometry::LineGeometry() { points_->SetDataTypeToDouble(); }

vtkIdType LineGeometry::Add(const Point& p) { return points_->InsertNextPoint(p.data()); }

void LineGeometry::Line(const Point& a, const Point& b) {
    const vtkIdType ends[2] = {Add(a), Add(b)};
    lines_->InsertNextCell(2, ends);
}

void LineGeometry::Polyline(const std::vector<Point>& corners, bool closed) {
    std::vector<vtkIdType> ids;
    for (const Point& p : corners)
        ids.push_back(Add(p));
    // Closing repeats the first id instead of adding a point: three corners give 0, 1, 2, 0.
    if (closed && !ids.empty())
        ids.push_back(ids.front());
    lines_->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
}

void LineGeometry::Triangle(const Point& a, const Point& b, const Point& c) {
    const vtkIdType corners[3] = {Add(a), Add(b), Add(c)};
    polys_->InsertNextCell(3, corners);
}

void LineGeometry::Dashes(const Point& a, const Point& b, double dash, double gap, double phase) {
    const double length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                    (b[2] - a[2]) * (b[2] - a[2]));
    if (!std::isfinite(length))
        return;
    const double period = dash + gap;
    // Length 10 with dash 3, gap 1 and phase 0 gives ceil(10 / 4) = 3 pieces: 0-3, 4-7 and 8-10. A
    // zero length with phase 0 gives none, so at() does not divide by it.
    const double count = length > phase ? std::ceil((length - phase) / period) : 0.0;
    // Compared as a double, before the casts to long, so a huge count never reaches them. A solid
    // line uses no budget, so a later, shorter one may still be dashed.
    if (count > static_cast<double>(dashesLeft_)) {
        Line(a, b);
        return;
    }
    dashesLeft_ -= static_cast<long>(count);
    auto at = [&](double t) {
        const double u = t / length;
        return Point{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
    };
    for (long k = 0; k < static_cast<long>(count); ++k) {
        const double t = phase + k * period;
        Line(at(t), at(std::min(t + dash, length)));
    }
}

vtkSmartPointer<vtkPolyData> LineGeometry::PolyData() const {
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    // These objects are reference counted, so the result outlives a LineGeometry on the caller's
    // stack.
    polyData->SetPoints(points_);
    polyData->SetLines(lines_);
    polyData->SetPolys(polys_);
    return polyData;
}

vtkActor* FirstActorPart(vtkAssembly* assembly) {
    vtkProp3DCollection* parts = assembly->GetParts();
    return parts->GetNumberOfItems() > 0 ? vtkActor::SafeDownCast(parts->GetItemAsObject(0)) : nullptr;
}

std::array<std::uint8_t, 3> FirstPartColorBytes(vtkAssembly* assembly) {
    std::array<std::uint8_t, 3> bytes{0, 0, 0};
    if (vtkActor* first = FirstActorPart(assembly)) {
        const double* rgb = first->GetProperty()->GetColor();
        for (int c = 0; c < 3; ++c)
            bytes[c] = static_cast<std::uint8_t>(rgb[c] * 255.0 + 0.5);
    }
    return bytes;
}
