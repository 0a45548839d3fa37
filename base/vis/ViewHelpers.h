#pragma once

#include <vtkSmartPointer.h>

class vtkImageData;
class vtkPolyData;
class vtkProp3D;

// Three points joined by one filled polygon, or by the lines (0, 1), (0, 2)
// and (1, 2).
vtkSmartPointer<vtkPolyData> CreateTriangle(const double p0[3], const double p1[3], const double p2[3],
                                            bool filled);

// Lines the props up along one axis (0 x, 1 y, 2 z) from start, one step
// apart; null entries are skipped without taking a step.
void PlaceAlongAxis(vtkProp3D* props[], int count, int axis, double start, double step);

// Greys and lightens the region (clamped into the image) in place:
// r = g = b = (1 - factor) * luma + factor * full scale. False, and nothing
// changed, for fewer than three components or a scalar type other than
// unsigned char, unsigned short, unsigned int, float or double.
bool DesaturateExtent(vtkImageData* image, const int extent[6], double factor);
