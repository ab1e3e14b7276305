/*
 * Copies the display name and the id range of Qt's xcb connection into a callable. When run, the
 * callable opens its own connection, grabs the server and clears the CLIPBOARD owner only if the
 * owner's id lies in that range. It uses no Qt object, so it doesn't depend on the event loop.
 */
#include "app/shell/views/X11ClipboardRelease.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace orrindel {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// The ids of an X client's windows share its resource base.
struct ClientIds {
    std::uint32_t base;
    std::uint32_t mask;

    // With base 0x2400000 and mask 0x1fffff, window 0x2400007 reduces to 0x2400000 and matches;
    // 0x2600007 reduces to 0x2600000 and doesn't.
    bool own(xcb_window_t window) const { return window != XCB_NONE && (window & ~mask) == base; }
};

void releaseClipboardOf(const std::string& display, ClientIds client) {
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t* x = connection.get();
    // xcb_connect returns an object even when it fails, so the error is asked for instead of
    // testing for null.
    if (xcb_connection_has_error(x))
        return;
    const char name[] = "CLIPBOARD";
    // The 1 asks for an existing atom only: if no client has ever named CLIPBOARD, there is no
    // owner to clear.
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return;
    // No other program may take the clipboard between the look and the release.
    xcb_grab_server(x);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr));
    if (owner && client.own(owner->owner))
        xcb_set_selection_owner(x, XCB_NONE, atom->atom, XCB_CURRENT_TIME);
    xcb_ungrab_server(x);
    // A round trip: the server has done both before the connection closes.
    Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

} // namespace

std::function<void()> x11ClipboardRelease() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const char* display = std::getenv("DISPLAY");
    if (!x11 || !x11->connection() || !display)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    const ClientIds ours{setup->resource_id_base, setup->resource_id_mask};
    return [display = std::string(display), ours] { releaseClipboardOf(display, ours); };
}

} // namespace orrindel
