/*
 * Turns the display's palette indexes into RGB pixels in an image of the original size, then
 * scales that image.
 */
#include "base/project/MirelThumbnail.h"

#include "rebar/display/GreyBitmap.h"

wxImage ScaledDisplayImage(MIREL::DisplayHandle bitmap, int width, int height) {
    const MIREL::GreyBitmap* grey = MIREL::GreyBitmap::FromHandle(bitmap);
    if (!grey || width < 1 || height < 1) {
        return wxImage();
    }
    // The image is not cleared first, because the loops write each byte. Its data is packed, three
    // bytes a pixel without row padding, so one pointer can run through.
    wxImage image(grey->GetWidth(), grey->GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const auto& palette = MIREL::GreyPalette();
    for (int y = 0; y < grey->GetHeight(); ++y) {
        const std::uint8_t* row = grey->TopRow(y);
        for (int x = 0; x < grey->GetWidth(); ++x) {
            const MIREL::PaletteEntry& colour = palette[row[x]];
            *rgb++ = colour.red;
            *rgb++ = colour.green;
            *rgb++ = colour.blue;
        }
    }
    return image.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
}
