#pragma once

#include "tests/keyboard/XDisplay.h"

#include <QRect>

#include <cstdint>

namespace orrindel::testing {

// A panel as a desktop keeps one along an edge of the screen: a dock window of another X client
// that reserves a strip, so that the window manager leaves the strip out of the screen's available
// area. Gone, with its strip, when the object goes. The window manager takes no more than half the
// screen for a strip.
class ScreenPanel {
  public:
    enum class Edge { top, bottom };

    ScreenPanel(Edge edge, int thickness);
    ~ScreenPanel();
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    // Whether the panel is on the X display.
    bool shown() const { return window_ != 0; }
    // The screen's area without the strip.
    QRect room() const { return room_; }
    // Waits until the application's screen reports that room as its available area.
    bool reserved() const;
    // Waits until it reports the room the two panels leave.
    static bool reserved(const ScreenPanel& one, const ScreenPanel& other);

  private:
    static bool roomBecomes(const QRect& room);

    XConnection x_;
    std::uint32_t window_ = 0;
    QRect room_;
};

} // namespace orrindel::testing
