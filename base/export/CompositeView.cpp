#include "base/export/CompositeView.h"

#include <vtkImageData.h>
#include <vtkImageReslice.h>

#include <algorithm>

CompositeView::Entry::Entry(vtkSmartPointer<vtkImageData> image, const int extent[6])
    : image_(std::move(image)) {
    std::copy_n(extent, 6, extent_.begin());
}

vtkSmartPointer<vtkImageData> CompositeView::Entry::GetCroppedImage() const {
    auto reslice = vtkSmartPointer<vtkImageReslice>::New();
    reslice->SetInputData(image_);
    reslice->SetOutputOrigin(0.0, 0.0, 0.0);
    reslice->SetOutputExtent(extent_.data());
    // A writer given a data object reads it as it is (VTK 9 puts a trivial
    // producer in front of it), so the cut is made here.
    reslice->Update();
    return reslice->GetOutput();
}

void CompositeView::Add(int view, vtkSmartPointer<vtkImageData> image, const int extent[6]) {
    entries_.try_emplace(view, std::move(image), extent);
}

void CompositeView::Add(int view, vtkSmartPointer<vtkImageData> image) {
    if (!image)
        return;
    int extent[6];
    image->GetExtent(extent);
    Add(view, std::move(image), extent);
}
