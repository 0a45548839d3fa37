#pragma once

#include "base/vis/ReusedOutputArrays.h"

#include <vtkImageAlgorithm.h>

// The chain's first stage: the raw volume's values as floats, each converted
// as a plain cast (vtkImageCast without clamping). The rows are spread over
// the threads the other stages use: vtkImageCast starts threads of its own on
// every run, which costs more than casting the volume does.
class CastToFloatFilter : public vtkImageAlgorithm {
public:
    static CastToFloatFilter* New();
    vtkTypeMacro(CastToFloatFilter, vtkImageAlgorithm);

protected:
    CastToFloatFilter() = default;
    ~CastToFloatFilter() override = default;

    int RequestInformation(vtkInformation* request, vtkInformationVector** inputVector,
                           vtkInformationVector* outputVector) override;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

private:
    CastToFloatFilter(const CastToFloatFilter&) = delete;
    void operator=(const CastToFloatFilter&) = delete;

    ReusedOutputArrays outputs_;
};
