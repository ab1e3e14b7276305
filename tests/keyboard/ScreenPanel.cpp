/*
 * Puts a dock window on the X display over a connection of its own and reserves a strip of the
 * screen for it. The constructor works out the strip and the room left, announces both strut
 * properties and maps the window; the waiting functions then compare that room with what Qt
 * reports as available. The destructor removes the window and waits for the strip to come back.
 */
#include "tests/keyboard/ScreenPanel.h"

#include "tests/keyboard/Keys.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <array>

namespace orrindel::testing {

ScreenPanel::ScreenPanel(Edge edge, int thickness) {
    xcb_connection_t* connection = x_.get();
    // Without a connection the window id stays 0, so shown() is false and the destructor has
    // nothing to undo.
    if (!connection)
        return;
    const xcb_screen_t& screen = *x_.screen();
    const int width = screen.width_in_pixels;
    const int height = screen.height_in_pixels;
    const bool top = edge == Edge::top;
    const QRect strip(0, top ? 0 : height - thickness, width, thickness);
    // On a 1920 by 1080 screen, a bottom panel of 40 has its strip at y 1040 and leaves 1920 by
    // 1040 from y 0; a top one leaves the same size from y 40.
    room_ = QRect(0, top ? thickness : 0, width, height - thickness);

    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root,
                      static_cast<int16_t>(strip.x()), static_cast<int16_t>(strip.y()),
                      static_cast<uint16_t>(strip.width()), static_cast<uint16_t>(strip.height()),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, 0, nullptr);
    const xcb_atom_t dock = x_.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, x_.atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom; then where along its edge each strip starts and ends.
    std::array<uint32_t, 12> partial{};
    // The end of the strip is inclusive: 1919 for a width of 1920. The start stays 0.
    const auto last = static_cast<uint32_t>(width - 1);
    if (top) {
        partial[2] = static_cast<uint32_t>(thickness);
        partial[9] = last;
    } else {
        partial[3] = static_cast<uint32_t>(thickness);
        partial[11] = last;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, x_.atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, partial.data());
    // The older property takes just the first four numbers, the widths.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, x_.atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, partial.data());
    // Mapped last, so the window manager finds the type and the struts already set when it takes
    // the window on.
    xcb_map_window(connection, window);
    xcb_flush(connection);
    window_ = window;
}

ScreenPanel::~ScreenPanel() {
    if (!window_)
        return;
    xcb_destroy_window(x_.get(), window_);
    xcb_flush(x_.get());
    // What comes next has the strip back.
    eventually(
        [this] { return !room_.contains(QGuiApplication::primaryScreen()->availableGeometry()); });
}

bool ScreenPanel::reserved() const {
    return shown() && roomBecomes(room_);
}

bool ScreenPanel::roomBecomes(const QRect& room) {
    // Polls, since the window manager and Qt take up a changed strut in their own time.
    return eventually(
        [&] { return QGuiApplication::primaryScreen()->availableGeometry() == room; });
}

bool ScreenPanel::reserved(const ScreenPanel& one, const ScreenPanel& other) {
    // A top and a bottom panel of 40 on a height of 1080 leave y 40 to 1039, a height of 1000.
    return one.shown() && other.shown() && roomBecomes(one.room().intersected(other.room()));
}

} // namespace orrindel::testing
