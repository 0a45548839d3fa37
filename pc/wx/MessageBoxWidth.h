#pragma once

namespace wx {

// GTK sizes a message box to its text alone, so that the window manager cuts
// the title of a box with a short text ("Talv... 700"). From this call on,
// every message box of the program opens at least as wide as its title needs.
void WidenMessageBoxesToTheirTitles();

} // namespace wx
