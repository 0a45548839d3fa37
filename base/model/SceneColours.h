#pragma once

#include <wx/colour.h>

class vtkActor;

// Colours between the GUI's bytes and VTK's 0..1 components: on the way out
// each component is rounded to the nearest byte, alpha is 255, and a missing
// object reads as black.
wxColour ColourOf(const double rgb[3]);
wxColour ColourOf(vtkActor* actor);
void Paint(vtkActor* actor, const wxColour& colour);
