#include "pc/wx/WindowSystem.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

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

// Beside its title the window manager puts the window's icon and its
// buttons in the title bar; each takes about the height of a line, with a
// little room left on either side of the title.
constexpr int kTitleBarItems = 6;

// The width a title needs in the box's font, bold as title bars draw it,
// which is at least the window manager's usual smaller title font needs.
int TitleWidth(GtkWidget* box, const char* title) {
    PangoLayout* layout = gtk_widget_create_pango_layout(box, title);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width + kTitleBarItems * height;
}

// Realising comes before GTK sizes the window it shows.
gboolean OnRealize(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_MESSAGE_DIALOG(object))
        return TRUE;
    GtkWidget* box = GTK_WIDGET(object);
    const char* title = gtk_window_get_title(GTK_WINDOW(box));
    if (!title || !*title)
        return TRUE;
    int width = -1;
    int height = -1;
    gtk_widget_get_size_request(box, &width, &height);
    gtk_widget_set_size_request(box, std::max(width, TitleWidth(box, title)), height);
    // Kept for the boxes to come.
    return TRUE;
}

// Between two looks at the key state: far shorter than a press by hand.
constexpr std::chrono::milliseconds kLookPause(5);
// How long a press is awaited to end.
constexpr std::chrono::seconds kReleaseWait(1);
// The watching thread's name, at most 15 characters.
constexpr char kThreadName[] = "kd-escape-watch";
// The Escape key's symbol (X11/keysymdef.h).
constexpr xcb_keysym_t kEscapeSymbol = 0xff1b;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The key code that gives Escape in the server's keyboard map; 0 for none.
xcb_keycode_t EscapeCode(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr),
        &std::free);
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < length; ++i)
        if (symbols[i] == kEscapeSymbol)
            return static_cast<xcb_keycode_t>(first + i / map->keysyms_per_keycode);
    return 0;
}

} // namespace

void SyncWithDisplay() {
    if (auto* display = static_cast<Display*>(wxGetDisplay()))
        XSync(display, False);
}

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

void WidenMessageBoxesToTheirTitles() {
    static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
                                                          OnRealize, nullptr, nullptr);
    static_cast<void>(hook);
}

bool IsUserInput(int gdkEventType) {
    switch (static_cast<GdkEventType>(gdkEventType)) {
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

void DropPendingInput() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    // Everything the server made before now, the user's input of the last
    // moment included, is then in the queue. wx's own yields put the input
    // they hold back at the queue's end, so it is found here too.
    gdk_display_sync(display);
    std::vector<GdkEvent*> kept;
    while (GdkEvent* event = gdk_display_get_event(display)) {
        if (IsUserInput(event->type))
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

EscapeWatch::EscapeWatch() : thread_([this] { Run(); }) {}

EscapeWatch::~EscapeWatch() {
    done_ = true;
    thread_.join();
}

void EscapeWatch::AwaitRelease() const {
    if (!Pressed())
        return;
    const auto end = std::chrono::steady_clock::now() + kReleaseWait;
    while (wxGetKeyState(WXK_ESCAPE) && std::chrono::steady_clock::now() < end)
        wxMilliSleep(10);
}

void EscapeWatch::Run() {
    // By its name a look at the process (a debugger, the program tests)
    // tells that Esc is watched: long work has asked whether to stop.
    pthread_setname_np(pthread_self(), kThreadName);
    const Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0)
        return;
    const xcb_keycode_t escape = EscapeCode(connection.get());
    if (escape == 0)
        return;
    while (!done_ && !pressed_) {
        const ReplyPtr<xcb_query_keymap_reply_t> keys(
            xcb_query_keymap_reply(connection.get(), xcb_query_keymap(connection.get()), nullptr),
            &std::free);
        if (!keys)
            return;
        // One bit a key code, eight to a byte, lowest code first.
        if ((keys->keys[escape / 8] & (1u << (escape % 8))) != 0)
            pressed_ = true;
        else
            std::this_thread::sleep_for(kLookPause);
    }
}

} // namespace wx
