/*
 * Talks to the X server over xcb, to look at a window or change it from outside Qt. Reports and
 * frame queries open a short-lived XConnection of their own for each call, while moves go out on
 * Qt's connection to keep their place among Qt's requests. A failed connection shows as a null
 * get(), and callers test that before sending a request. Requests are only queued until a flush or
 * a wait for a reply sends them, so the functions here end with one or the other.
 */
#include "tests/keyboard/XDisplay.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>

namespace orrindel::testing {

namespace {

// xcb allocates replies with malloc and leaves the caller to free them. A null reply is fine:
// unique_ptr then skips the deleter.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> reply(T* answer) {
    return Reply<T>(answer, &std::free);
}

} // namespace

XConnection::XConnection() {
    int number = 0;
    // xcb_connect returns an object even when it fails, so the error state is what tells, and the
    // destructor disconnects either way. After a failure screen_ stays null.
    connection_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection_))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // With number 1 and two screens, one step leaves the second as data. A number past the last
    // screen runs rem down to 0, and screen_ stays null.
    for (; screens.rem && number > 0; --number)
        xcb_screen_next(&screens);
    if (screens.rem)
        screen_ = screens.data;
}

XConnection::~XConnection() {
    xcb_disconnect(connection_);
}

std::uint32_t XConnection::atom(const char* name) const {
    auto answer = reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool answersWithin(const XConnection& x, std::chrono::milliseconds limit) {
    xcb_connection_t* c = x.get();
    if (!c)
        return false;
    // The input focus is asked for because the request always has a reply; its value is not used.
    const unsigned int request = xcb_get_input_focus(c).sequence;
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        // A non-zero result also comes when the connection has broken, with no answer at all,
        // hence the error check before returning.
        if (xcb_poll_for_reply(c, request, &answer, &error) != 0) {
            std::free(answer);
            std::free(error);
            return xcb_connection_has_error(c) == 0;
        }
        // Rounded up, so that 0.4 ms left waits 1 ms; rounded down it would be 0 and give up
        // before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Otherwise a late reply would stay queued on the caller's connection.
            xcb_discard_reply(c, request);
            return false;
        }
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

void moveOnDisplay(const QWidget& window, QPoint to) {
    // On the application's own connection: after everything it has asked of the display so far.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* c = x11->connection();
    // The values must follow the order of the mask bits, x before y.
    const std::array<uint32_t, 2> place{static_cast<uint32_t>(to.x()),
                                        static_cast<uint32_t>(to.y())};
    xcb_configure_window(c, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place.data());
    xcb_flush(c);
}

void reportOnDisplay(const QWidget& window, const QRect& geometry) {
    const XConnection x;
    if (!x.get())
        return;
    xcb_connection_t* c = x.get();
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_configure_notify_event_t report{};
    report.response_type = XCB_CONFIGURE_NOTIFY;
    report.event = id;
    report.window = id;
    report.above_sibling = XCB_NONE;
    report.x = static_cast<int16_t>(geometry.x());
    report.y = static_cast<int16_t>(geometry.y());
    report.width = static_cast<uint16_t>(geometry.width());
    report.height = static_cast<uint16_t>(geometry.height());
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&report));
    // Sent before the connection goes.
    reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::optional<QRect> frameOnDisplay(const QWidget& window) {
    const XConnection x;
    // Checked first because winId() would create a native window for a widget that has none.
    if (!x.get() || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    xcb_connection_t* c = x.get();
    const auto id = static_cast<xcb_window_t>(window.winId());
    auto extents = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    auto size = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    auto at = reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, x.screen()->root, 0, 0), nullptr));
    // A window without the property gives format 0 and no data, so it ends here too.
    if (!extents || !size || !at || extents->format != 32 ||
        xcb_get_property_value_length(extents.get()) != 4 * 4)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    const int left = static_cast<int>(sides[0]);
    const int right = static_cast<int>(sides[1]);
    const int top = static_cast<int>(sides[2]);
    const int bottom = static_cast<int>(sides[3]);
    // A client area of 400x300 at 50,80 with sides 4, 4, 24, 4 gives a frame at 46,56 of 408x328.
    return QRect(at->dst_x - left, at->dst_y - top, size->width + left + right,
                 size->height + top + bottom);
}

} // namespace orrindel::testing
