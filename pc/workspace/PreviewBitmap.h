#pragma once

class ModelBase;
class wxBitmap;

// Stores the picture as the open scan's previews (the whole picture and the
// three square thumbnails). The model works on images: the bitmap is only
// converted. False for an invalid bitmap or when any store failed.
bool SetPreviewImage(ModelBase& model, const wxBitmap& bitmap);
