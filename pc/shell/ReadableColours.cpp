#include "pc/shell/ReadableColours.h"

#include <algorithm>
#include <cmath>

namespace {

double LinearChannel(unsigned char value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const wxColour& colour) {
    return 0.2126 * LinearChannel(colour.Red()) + 0.7152 * LinearChannel(colour.Green()) +
           0.0722 * LinearChannel(colour.Blue());
}

double ContrastRatio(const wxColour& first, const wxColour& second) {
    const double a = RelativeLuminance(first), b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

wxColour ReadableTextColour(const wxColour& face, const wxColour& preferred) {
    if (ContrastRatio(face, preferred) >= MinimumTextContrast)
        return preferred;
    const wxColour black(0, 0, 0), white(255, 255, 255);
    return ContrastRatio(face, black) >= ContrastRatio(face, white) ? black : white;
}
