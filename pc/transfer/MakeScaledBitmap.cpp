/*
 * Scales the display picture as a wxImage, turning a failure into an invalid bitmap.
 */
#include "pc/transfer/MakeScaledBitmap.h"

#include "base/project/MirelThumbnail.h"

wxBitmap MakeScaledBitmap(MIREL::DisplayHandle bitmap, int width, int height) {
    const wxImage image = ScaledDisplayImage(bitmap, width, height);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
