#pragma once

// Where a window stands on the X display against the window it belongs to.

#include "tests/keyboard/Keys.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orrindel::testing {

// How far a window's centre may lie to the side of its window's: the frame. Upwards and
// downwards it only has to lie over the window, which may be too short to centre it over.
constexpr int kCentreSlack = 40;

// Moves the window until the window manager has put its frame's top left corner at `at`; false
// if it never does.
inline bool frameMovedTo(QWidget* window, QPoint at) {
    return eventually([&] {
        if (window->frameGeometry().topLeft() != at)
            window->move(at);
        return window->frameGeometry().topLeft() == at;
    });
}

// Waits for `shown` to stand centred over `window` (the window manager places a window in its own
// time) and checks that it does, tied to it when `tied`.
inline void expectCentredOver(QWidget* shown, QWidget* window, bool tied = true) {
    // By the windows' own areas: a window that has just come on screen may not know its frame
    // yet, and reports a point for it.
    const auto offset = [&] { return shown->geometry().center() - window->geometry().center(); };
    const auto centred = [&] {
        const QRect over = window->geometry();
        const int middle = shown->geometry().center().y();
        return std::abs(offset().x()) <= kCentreSlack && middle >= over.top() &&
               middle <= over.bottom();
    };
    eventually(centred);
    if (tied) {
        EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle())
            << "not tied to " << window->windowTitle().toStdString();
    }
    EXPECT_TRUE(centred()) << "its centre lies " << offset().x() << "," << offset().y()
                           << " away from the centre of " << window->windowTitle().toStdString();
}

} // namespace orrindel::testing
