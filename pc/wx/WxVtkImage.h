#pragma once

#include <vtkSmartPointer.h>

#include <wx/image.h>

class vtkImageData;

// A wxImage showing a VTK image upright (VTK's bottom row becomes the top
// row). The pixels are copied, so copies of the wxImage stay valid after this
// is gone.
class WxVtkImage : public wxImage {
public:
    WxVtkImage();
    ~WxVtkImage() override;

    // The image must hold three unsigned-char components per pixel (RGB);
    // otherwise this becomes an empty image and the refusal is logged.
    void SetImageData(vtkImageData* image);

private:
    vtkSmartPointer<vtkImageData> imageData_;
};

// The picture as unsigned-char image data with VTK's bottom-up rows (the
// picture's top row has the highest y): three components, four with alpha
// (last). An invalid picture gives empty image data.
vtkSmartPointer<vtkImageData> ToVtkImage(const wxImage& picture);
