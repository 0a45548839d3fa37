#include "pc/wx/EscapeWatch.h"

#include <wx/utils.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Between two looks at the key state: far shorter than a press by hand.
constexpr std::chrono::milliseconds kLookPause(5);
// How long a press is awaited to end.
constexpr std::chrono::seconds kReleaseWait(1);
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
