/*
 * Converts a valid bitmap to an image for the model and refuses an invalid one.
 */
#include "pc/workspace/PreviewBitmap.h"

#include "base/model/ModelBase.h"

#include <wx/bitmap.h>

bool SetPreviewImage(ModelBase& model, const wxBitmap& bitmap) {
    if (!bitmap.IsOk())
        return false;
    return model.SetPreviewImage(bitmap.ConvertToImage());
}
