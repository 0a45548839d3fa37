#include "pc/wx/NativeBackground.h"

#include <gdk/gdk.h>
#include <wx/event.h>
#include <wx/window.h>

namespace wx {

namespace {

void SetNativeBackground(wxWindow& topLevel) {
    GdkWindow* drawing = topLevel.GTKGetDrawingWindow();
    if (!drawing)
        return;
    const wxColour colour = topLevel.GetBackgroundColour();
    const GdkRGBA rgba = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
    // The only way GDK offers to set the X window's background; GTK itself
    // draws backgrounds with cairo and no longer needs it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_rgba(gdk_window_get_toplevel(drawing), &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace

void FillUncoveredWithBackground(wxWindow& topLevel) {
    SetNativeBackground(topLevel);
    // The native window exists from the realisation that GTK does when the
    // window is first shown, before it is mapped.
    topLevel.Bind(wxEVT_CREATE, [&topLevel](wxWindowCreateEvent& event) {
        if (event.GetWindow() == &topLevel)
            SetNativeBackground(topLevel);
        event.Skip();
    });
}

} // namespace wx
