/*
 * Reads colours from VTK components or an actor into wxColour and paints actors with them, so that
 * a byte survives the round trip.
 */
#include "base/model/SceneColours.h"

#include <vtkActor.h>
#include <vtkProperty.h>

#include <cstdint>

namespace {
// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128. Components must lie within 0..1.
std::uint8_t Byte(double component) { return static_cast<std::uint8_t>(component * 255.0 + 0.5); }
} // namespace

wxColour ColourOf(const double rgb[3]) { return wxColour(Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2])); }

wxColour ColourOf(vtkActor* actor) {
    if (actor == nullptr)
        return wxColour(0, 0, 0);
    return ColourOf(actor->GetProperty()->GetColor());
}

void Paint(vtkActor* actor, const wxColour& colour) {
    actor->GetProperty()->SetColor(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}
