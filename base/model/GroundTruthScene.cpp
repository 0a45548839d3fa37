/*
 * Creates the three empty data sets, so the getters have objects from the start.
 */
#include "base/model/GroundTruthScene.h"

#include <vtkPolyData.h>

namespace GroundTruth {

Scene::Scene()
    : rebars_(vtkSmartPointer<vtkPolyData>::New()), plates_(vtkSmartPointer<vtkPolyData>::New()),
      outerTolerance_(vtkSmartPointer<vtkPolyData>::New()) {}

} // namespace GroundTruth
