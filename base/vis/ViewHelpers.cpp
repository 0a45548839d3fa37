/*
 * Free functions for the views: one makes a triangle as poly data, one spaces props along an axis,
 * and one greys and brightens a box of an image in place. The last picks a template instance by
 * the image's scalar type, which also fixes the value that counts as full brightness.
 */
#include "base/vis/ViewHelpers.h"

#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProp3D.h>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

// Walks the extent, clamped into the image, z outermost and x innermost.
template <typename T>
void Desaturate(vtkImageData* image, const int extent[6], double factor, double fullScale) {
    // Needed before the clamping, which would turn an empty axis of 0 to -1 into the single index
    // -1 and read outside the image.
    if (image->GetNumberOfPoints() == 0)
        return;
    int whole[6];
    image->GetExtent(whole);
    int region[6];
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        // An extent of 50 to 200 on an axis of 0 to 99 becomes 50 to 99. One wholly beyond the end
        // collapses onto the last index, 99.
        region[i] = std::min(std::max(extent[i], whole[2 * axis]), whole[2 * axis + 1]);
    }
    for (int z = region[4]; z <= region[5]; ++z)
        for (int y = region[2]; y <= region[3]; ++y)
            for (int x = region[0]; x <= region[1]; ++x) {
                T* p = static_cast<T*>(image->GetScalarPointer(x, y, z));
                const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                // Factor 0 gives plain grey and larger factors fade toward full brightness. For
                // bytes 200, 100, 50 the luma is 124.2, and factor 0.5 gives 62.1 + 128 = 190.1,
                // stored as 190. A fourth component keeps its value.
                double v = (1.0 - factor) * luma + factor * fullScale;
                // The conversion truncates toward zero for the integer types;
                // a factor outside [0, 1) must not wrap them round.
                if constexpr (std::is_integral_v<T>)
                    v = std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<T>::max()));
                p[0] = p[1] = p[2] = static_cast<T>(v);
            }
}

} // namespace

vtkSmartPointer<vtkPolyData> CreateTriangle(const double p0[3], const double p1[3], const double p2[3],
                                            bool filled) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->InsertNextPoint(p0);
    points->InsertNextPoint(p1);
    points->InsertNextPoint(p2);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    if (filled) {
        const vtkIdType corners[3] = {0, 1, 2};
        cells->InsertNextCell(3, corners);
        polyData->SetPolys(cells);
    } else {
        // Each side is a cell of its own, sharing the three points by index.
        const vtkIdType sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& side : sides)
            cells->InsertNextCell(2, side);
        polyData->SetLines(cells);
    }
    return polyData;
}

void PlaceAlongAxis(vtkProp3D* props[], int count, int axis, double start, double step) {
    for (int i = 0; i < count; ++i) {
        // A null entry takes up no room: from 10 in steps of 5, a prop, a null and a prop land at
        // 10 and 15.
        if (!props[i])
            continue;
        double position[3];
        // Read first so that the other two coordinates survive.
        props[i]->GetPosition(position);
        position[axis] = start;
        props[i]->SetPosition(position);
        start += step;
    }
}

bool DesaturateExtent(vtkImageData* image, const int extent[6], double factor) {
    // Luma needs three colour components; with fewer the image is left as it is.
    if (image->GetNumberOfScalarComponents() < 3)
        return false;
    switch (image->GetScalarType()) {
    case VTK_UNSIGNED_CHAR:
        // For the integer types full scale is one past the largest value, so factor 1 gives 256
        // here and is clamped to 255.
        Desaturate<unsigned char>(image, extent, factor, 256.0);
        return true;
    case VTK_UNSIGNED_SHORT:
        Desaturate<unsigned short>(image, extent, factor, 65536.0);
        return true;
    case VTK_UNSIGNED_INT:
        Desaturate<unsigned int>(image, extent, factor, 4294967296.0);
        return true;
    case VTK_FLOAT:
        Desaturate<float>(image, extent, factor, 1.0);
        return true;
    case VTK_DOUBLE:
        Desaturate<double>(image, extent, factor, 1.0);
        return true;
    default:
        return false;
    }
}
