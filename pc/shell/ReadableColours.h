#pragma once

#include <wx/colour.h>

// Whether text stands out from the face it is drawn on, measured as the web
// accessibility guidelines do: relative luminance of the sRGB channels and
// the contrast ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker.
double RelativeLuminance(const wxColour& colour);
// From 1 (the same luminance) to 21 (black and white); order does not count.
double ContrastRatio(const wxColour& first, const wxColour& second);

// The ratio below which ordinary text counts as hard to read.
constexpr double MinimumTextContrast = 4.5;

// The preferred text colour when it stands out enough from the face, else
// black or white, whichever stands out more.
wxColour ReadableTextColour(const wxColour& face, const wxColour& preferred);
