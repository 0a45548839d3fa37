#pragma once

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkSmartPointer.h>

// The scalar arrays of a filter's last outputs. VTK reuses an output's array
// only while nothing else holds it; an output passed on unchanged downstream
// (a clip of the whole extent, a skipped erode, a change of information) is
// held there until its consumers run again, so each run would have the kernel
// map and zero a whole volume afresh. Two arrays are kept instead, and the
// runs of the same size alternate between them. A run a little smaller (a
// later time zero leaves fewer samples per trace) writes into a kept array's
// memory as well. An output that the pipeline releases once it was read
// keeps nothing.
class ReusedOutputArrays {
public:
    // Gives out (its extent already set) scalars of the type and components
    // outInfo asks for: a kept array held by nothing else whose memory holds
    // that many values and at most an eighth more, or a new one that is kept
    // from then on. The caller writes every value.
    void AllocateScalars(vtkImageData* out, vtkInformation* outInfo);

private:
    vtkSmartPointer<vtkDataArray> kept_[2];
    int older_ = 0;
};
