#pragma once

#include <vtkSmartPointer.h>

class vtkPolyData;

namespace GroundTruth {

// The reference geometry that scripts place into the 3D view: rebars, plates
// and the widened tolerance around them. The model owns one and shows its
// three groups; until a script fills it, every group is empty.
class Scene {
public:
    Scene();
    vtkPolyData* GetRebarPolyData() const { return rebars_; }
    vtkPolyData* GetPlatePolyData() const { return plates_; }
    vtkPolyData* GetOuterTolerancePolyData() const { return outerTolerance_; }

private:
    vtkSmartPointer<vtkPolyData> rebars_;
    vtkSmartPointer<vtkPolyData> plates_;
    vtkSmartPointer<vtkPolyData> outerTolerance_;
};

} // namespace GroundTruth
