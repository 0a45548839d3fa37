#pragma once

#include <wx/image.h>

// A scan's preview image; shares the image data it is made from.
class Icon : public wxImage {
public:
    using wxImage::wxImage;
    Icon() = default;
    explicit Icon(const wxImage& image) : wxImage(image) {}
};
