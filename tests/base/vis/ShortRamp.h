#pragma once

#include <gtest/gtest.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>

// A short volume of size x 3 x 2 whose values count up from start.
inline vtkSmartPointer<vtkImageData> Ramp(int size, short start) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(size, 3, 2);
    image->AllocateScalars(VTK_SHORT, 1);
    auto* v = static_cast<short*>(image->GetScalarPointer());
    for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i)
        v[i] = static_cast<short>(start + i);
    return image;
}

// Every value of the float output against the ramp it was cast from.
inline void ExpectRamp(vtkImageData* output, int size, short start) {
    ASSERT_EQ(output->GetNumberOfPoints(), static_cast<vtkIdType>(size) * 6);
    const auto* v = static_cast<const float*>(output->GetScalarPointer());
    for (vtkIdType i = 0; i < output->GetNumberOfPoints(); ++i)
        ASSERT_EQ(v[i], static_cast<float>(start + i)) << i;
}
