#pragma once

#include <cstdlib>
#include <string>

namespace KdGuiTest {

// Why the GUI library did not start for a test program: the X display it
// lacks. A test program started without one fails with this reason instead
// of ending in a signal.
inline std::string NoDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "no X display: DISPLAY is not set (the GUI tests run under xvfb-run)";
    return "cannot open the X display \"" + std::string(display) + "\" that DISPLAY names";
}

} // namespace KdGuiTest
