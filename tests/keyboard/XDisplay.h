#pragma once

// The X display as another client sees it: a connection of its own to the display the tests run
// on, and what the X server and the window manager say about a window.

#include <QRect>

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;
struct xcb_screen_t;
class QWidget;

namespace orrindel::testing {

class XConnection {
  public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Null when the display can't be reached.
    xcb_connection_t* get() const { return screen_ ? connection_ : nullptr; }
    const xcb_screen_t* screen() const { return screen_; }
    std::uint32_t atom(const char* name) const;

  private:
    xcb_connection_t* connection_;
    const xcb_screen_t* screen_ = nullptr;
};

// Whether the display answers a request of this connection within `limit`. It answers none while
// another client has it grabbed.
bool answersWithin(const XConnection& x, std::chrono::milliseconds limit);

// Moves the window on the display behind the application's back, as the window manager may.
void moveOnDisplay(const QWidget& window, QPoint to);

// Sends the window a report of its size and place (`geometry`, the window's own area on the
// screen), as a window manager answers a request to configure it: the answer arrives whenever the
// test sends it, late as a busy window manager's may.
void reportOnDisplay(const QWidget& window, const QRect& geometry);

// Where the window's frame stands on the display, as the window manager has framed it and the X
// server has it now (not as Qt remembers it); none before the window manager has framed it.
std::optional<QRect> frameOnDisplay(const QWidget& window);

} // namespace orrindel::testing
