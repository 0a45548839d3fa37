#include "pc/wx/WindowSystem.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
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

// How long the window manager may take to tell the frame; wx waits as long.
constexpr std::chrono::seconds kFrameExtentsWait(1);

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property; empty when it is not there.
std::vector<uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Left, right, top and bottom of the frame the window manager puts around a
// normal window, when it answers within the wait.
std::optional<std::vector<uint32_t>> AskFrameExtents() {
    const Connection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c) != 0)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const std::vector<uint32_t> supported = Cardinals(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    std::optional<std::vector<uint32_t>> answer;
    const auto end = std::chrono::steady_clock::now() + kFrameExtentsWait;
    while (!answer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        while (const ReplyPtr<xcb_generic_event_t> event{xcb_poll_for_event(c), &std::free}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom != extents)
                continue;
            std::vector<uint32_t> frame = Cardinals(c, probe, extents, XCB_ATOM_CARDINAL);
            if (frame.size() == 4)
                answer = std::move(frame);
        }
        if (xcb_connection_has_error(c) != 0)
            break;
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answer;
}

} // namespace

void TellFrameExtents(wxTopLevelWindow& topLevel) {
    const std::optional<std::vector<uint32_t>> frame = AskFrameExtents();
    if (!frame)
        return;
    wxTopLevelWindowGTK::DecorSize& decor = topLevel.m_decorSize;
    decor.left = static_cast<int>((*frame)[0]);
    decor.right = static_cast<int>((*frame)[1]);
    decor.top = static_cast<int>((*frame)[2]);
    decor.bottom = static_cast<int>((*frame)[3]);
    // The window's own part shrinks by the frame, as wx does once it learns
    // the frame, so that the window keeps its size with it.
    const wxSize size = topLevel.GetSize();
    const int width = std::max(size.x - decor.left - decor.right, 1);
    const int height = std::max(size.y - decor.top - decor.bottom, 1);
    GtkWindow* window = GTK_WINDOW(topLevel.GetHandle());
    gtk_window_resize(window, width, height);
    if (!gtk_widget_get_realized(GTK_WIDGET(window)))
        gtk_window_set_default_size(window, width, height);
}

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
