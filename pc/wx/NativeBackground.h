#pragma once

class wxWindow;

namespace wx {

// What the X server shows of a window that it maps or uncovers (a closed
// dialog or message, a resize), before the program has painted it, is the
// window's native background. GTK gives a top-level window none, so that
// the screen kept what was there before (black at the first showing, a
// closed message's picture); this gives the window's background colour to
// its native window, now or once it is realised.
void FillUncoveredWithBackground(wxWindow& topLevel);

} // namespace wx
