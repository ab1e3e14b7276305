#pragma once

// Walks the keyboard focus through a window with Tab, as a keyboard user does.

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

namespace orrindel::testing {

// Runs the event loop until the condition holds; false after a generous deadline.
inline bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(30'000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A key as the keyboard gives it: to whichever widget has the focus.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    QTest::keyClick(focused, key, modifiers);
}

// The widgets Tab stops on in `window`, starting after the one focused now, until the walk is
// back where it began (or a generous number of presses).
inline std::vector<QPointer<QWidget>> tabStops(QWidget* window) {
    std::vector<QPointer<QWidget>> stops;
    QWidget* first = QApplication::focusWidget();
    for (int press = 0; press < 80; ++press) {
        pressKey(Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != window || now == first)
            break;
        if (!stops.empty() && stops.back() == now)
            break;
        stops.emplace_back(now);
    }
    return stops;
}

} // namespace orrindel::testing
