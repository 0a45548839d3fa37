/*
 * Converts pictures between VTK image data and wxImage, reversing the rows with vtkImageFlip in
 * both directions. SetImageData checks the format, flips the image and copies the packed bytes
 * into a newly created wxImage. ToVtkImage first fills the image data in the picture's own row
 * order and flips it last.
 */
#include "pc/wx/WxVtkImage.h"

#include "common/Log.h"

#include <vtkImageData.h>
#include <vtkImageFlip.h>
#include <vtkNew.h>

#include <cstdint>
#include <cstring>

namespace {
// The flip axis that reverses the rows.
constexpr int RowAxis = 1;
} // namespace

WxVtkImage::WxVtkImage() = default;

WxVtkImage::~WxVtkImage() = default;

void WxVtkImage::SetImageData(vtkImageData* image) {
    if (image && image == imageData_)
        return;
    // Emptying the wxImage first means that each refusal below leaves no old picture behind.
    Destroy();
    imageData_ = nullptr;
    if (!image)
        return;

    const int components = image->GetNumberOfScalarComponents();
    const int* dimensions = image->GetDimensions();
    // wxImage holds exactly three bytes per pixel.
    if (components != 3 || image->GetScalarType() != VTK_UNSIGNED_CHAR || dimensions[0] <= 0 ||
        dimensions[1] <= 0 || !image->GetScalarPointer()) {
        Log::Stream(Log::error, "WxVtkImage") << "Cannot show an image of " << components << " components of "
                                              << image->GetScalarTypeAsString() << "; RGB bytes needed";
        return;
    }
    vtkNew<vtkImageFlip> flip;
    flip->SetInputData(image);
    flip->SetFilteredAxis(RowAxis);
    flip->Update();
    vtkImageData* converted = flip->GetOutput();
    // The false skips zeroing the new pixels, as the copy below overwrites all of them.
    if (!Create(dimensions[0], dimensions[1], false)) {
        Log::Stream(Log::error, "WxVtkImage")
            << "No memory for an image of " << dimensions[0] << " x " << dimensions[1];
        return;
    }
    // The first slice only, as a picture has one.
    const std::size_t bytes = std::size_t(dimensions[0]) * std::size_t(dimensions[1]) * 3;
    // Both sides hold packed RGB bytes without row padding, so one copy does: 4 x 2 pixels are 24
    // bytes.
    std::memcpy(GetData(), converted->GetScalarPointer(), bytes);
    imageData_ = converted;
}

vtkSmartPointer<vtkImageData> ToVtkImage(const wxImage& picture) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    if (!picture.IsOk())
        return image;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const std::int64_t pixels = std::int64_t{width} * height;
    const bool alpha = picture.HasAlpha();
    // Extents include both ends, so a width of 640 runs from 0 to 639.
    image->SetExtent(0, width - 1, 0, height - 1, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, alpha ? 4 : 3);
    auto* scalars = static_cast<unsigned char*>(image->GetScalarPointer());
    if (!scalars)
        return image;
    const unsigned char* rgb = picture.GetData();
    if (alpha) {
        if (image->GetNumberOfPoints() != pixels)
            return image;
        const unsigned char* alphaPlane = picture.GetAlpha();
        for (std::int64_t i = 0; i < pixels; ++i) {
            // Interleaves the two planes: pixel 2 takes RGB bytes 6 to 8 into 8 to 10 and its
            // alpha into 11.
            std::memcpy(scalars + 4 * i, rgb + 3 * i, 3);
            scalars[4 * i + 3] = alphaPlane[i];
        }
    } else {
        std::memcpy(scalars, rgb, static_cast<std::size_t>(pixels) * 3);
    }

    // wxImage rows run top down, VTK's bottom up.
    vtkNew<vtkImageFlip> flip;
    flip->SetInputData(image);
    flip->SetFilteredAxis(RowAxis);
    flip->Update();
    image->DeepCopy(flip->GetOutput());
    return image;
}
