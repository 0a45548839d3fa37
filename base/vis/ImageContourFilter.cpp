#include "base/vis/ImageContourFilter.h"

#include <vtkDataArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

vtkStandardNewMacro(ImageContourFilter);

ImageContourFilter::ImageContourFilter() = default;

ImageContourFilter::~ImageContourFilter() = default;

int ImageContourFilter::RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                                    vtkInformationVector* outputVector) {
    auto* image = vtkImageData::GetData(inputVector[0]);
    auto* output = vtkPolyData::GetData(outputVector);
    vtkDataArray* scalars = image ? GetInputArrayToProcess(0, inputVector) : nullptr;
    // A volume of one sample's thickness is a plane, which the filter
    // contours as one.
    if (!image || !output || !scalars || image->GetDataDimension() != 3)
        return vtkContourFilter::RequestData(request, inputVector, outputVector);

    // A copy: the pipeline's image keeps its producer.
    auto input = vtkSmartPointer<vtkImageData>::Take(image->NewInstance());
    input->ShallowCopy(image);
    flyingEdges_->SetInputData(input);
    flyingEdges_->GetInputArrayInformation(0)->Copy(GetInputArrayInformation(0));
    flyingEdges_->SetArrayComponent(GetArrayComponent());
    flyingEdges_->SetComputeScalars(GetComputeScalars());
    flyingEdges_->SetComputeNormals(GetComputeNormals());
    flyingEdges_->SetComputeGradients(GetComputeGradients());
    const int contours = GetNumberOfContours();
    flyingEdges_->SetNumberOfContours(contours);
    for (int i = 0; i < contours; ++i)
        flyingEdges_->SetValue(i, GetValue(i));
    flyingEdges_->Update();
    output->ShallowCopy(flyingEdges_->GetOutput());
    // Neither the volume nor the surface stays with the inner filter
    // between the runs.
    flyingEdges_->GetOutput()->ReleaseData();
    flyingEdges_->SetInputData(nullptr);
    return 1;
}
