#include "tests/keyboard/ScreenPanel.h"

#include "tests/keyboard/Keys.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orrindel::testing {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

ScreenPanel::ScreenPanel(Edge edge, int thickness) {
    int number = 0;
    connection_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection_))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (; screens.rem && number > 0; --number)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    const xcb_screen_t& screen = *screens.data;
    const int width = screen.width_in_pixels;
    const int height = screen.height_in_pixels;
    const bool top = edge == Edge::top;
    const QRect strip(0, top ? 0 : height - thickness, width, thickness);
    room_ = QRect(0, top ? thickness : 0, width, height - thickness);

    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen.root,
                      static_cast<int16_t>(strip.x()), static_cast<int16_t>(strip.y()),
                      static_cast<uint16_t>(strip.width()), static_cast<uint16_t>(strip.height()),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, 0, nullptr);
    const xcb_atom_t dock = atom(connection_, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                        atom(connection_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom; then where along its edge each strip starts and ends.
    std::array<uint32_t, 12> partial{};
    const auto last = static_cast<uint32_t>(width - 1);
    if (top) {
        partial[2] = static_cast<uint32_t>(thickness);
        partial[9] = last;
    } else {
        partial[3] = static_cast<uint32_t>(thickness);
        partial[11] = last;
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                        atom(connection_, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        partial.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                        atom(connection_, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        partial.data());
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    window_ = window;
}

ScreenPanel::~ScreenPanel() {
    if (window_) {
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
    if (connection_)
        xcb_disconnect(connection_);
    // What comes next has the strip back.
    if (window_)
        eventually([this] {
            return !room_.contains(QGuiApplication::primaryScreen()->availableGeometry());
        });
}

bool ScreenPanel::reserved() const {
    return shown() && eventually([this] {
               return QGuiApplication::primaryScreen()->availableGeometry() == room_;
           });
}

} // namespace orrindel::testing
