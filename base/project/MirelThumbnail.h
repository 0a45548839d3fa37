#pragma once

#include "rebar/kernel/DisplayHandle.h"

#include <wx/image.h>

// The picture a rebar-scanner display document handed out, as an RGB image
// scaled to width x height with normal quality. The pixels are copied at
// once, so the display may free its picture right after. An invalid image
// for a null handle or a size below 1.
wxImage ScaledDisplayImage(MIREL::DisplayHandle bitmap, int width, int height);
