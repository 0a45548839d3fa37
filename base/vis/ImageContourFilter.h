#pragma once

#include <vtkContourFilter.h>
#include <vtkNew.h>

class vtkFlyingEdges3D;

// VTK's contour filter, whose image volumes VTK's flying edges contour on
// all threads: the same triangles as the filter's own synchronized templates
// make on one thread, where those took a third of a chain pass a direction.
// The filter's contour values and what it computes besides the points
// (scalars, normals, gradients) hold as for the filter itself; other input
// goes to the filter.
class ImageContourFilter : public vtkContourFilter {
public:
    static ImageContourFilter* New();
    vtkTypeMacro(ImageContourFilter, vtkContourFilter);

protected:
    ImageContourFilter();
    ~ImageContourFilter() override;

    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

private:
    ImageContourFilter(const ImageContourFilter&) = delete;
    void operator=(const ImageContourFilter&) = delete;

    vtkNew<vtkFlyingEdges3D> flyingEdges_;
};
