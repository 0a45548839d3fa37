#include "pc/wx/PendingInput.h"

#include <gdk/gdk.h>

#include <vector>

namespace {

bool IsInput(GdkEventType type) {
    switch (type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_MOTION_NOTIFY:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
        return true;
    default:
        return false;
    }
}

} // namespace

void wx::DropPendingInput() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    // Everything the server made before now, the user's input of the last
    // moment included, is then in the queue. wx's own yields put the input
    // they hold back at the queue's end, so it is found here too.
    gdk_display_sync(display);
    std::vector<GdkEvent*> kept;
    while (GdkEvent* event = gdk_display_get_event(display)) {
        if (IsInput(event->type))
            gdk_event_free(event);
        else
            kept.push_back(event);
    }
    for (GdkEvent* event : kept) {
        // The queue takes a copy.
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}
