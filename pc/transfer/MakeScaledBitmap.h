#pragma once

#include "rebar/kernel/DisplayHandle.h"

#include <wx/bitmap.h>

// A toolkit bitmap of a rebar-scanner display picture, scaled to width x
// height with normal quality; the project lists show it as a file's 48 x 48
// thumbnail. It is a copy: the display may free its picture right after. An
// invalid bitmap for a null handle or a size below 1.
wxBitmap MakeScaledBitmap(MIREL::DisplayHandle bitmap, int width, int height);
