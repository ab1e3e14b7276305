#pragma once

// What the tests on the X display share: keys as the keyboard gives them, the focus walked with
// Tab as a keyboard user does, events through the X server, waiting for what the display does in
// its own time.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace orrindel::testing {

// Runs the event loop until the condition holds; false after a generous deadline.
inline bool eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 30'000);
}

// Runs the event loop until `window` is the active window, the one the display gives the keyboard
// to; false after a generous deadline. (QTest's wait for an active window takes a dialog as active
// as soon as the window under it is, before the window manager has given the dialog the keyboard.)
inline bool becomesActive(const QWidget* window) {
    return eventually([window] {
        return QApplication::activeWindow() == window && window->windowHandle() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    });
}

// A key as the keyboard gives it: to an open menu, which holds the keyboard, else to whichever
// widget has the focus, or to the active window when nothing in it has.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget())
        focused = popup->focusWidget() ? popup->focusWidget() : popup;
    if (!focused)
        focused = QApplication::activeWindow();
    if (!focused)
        return;
    QTest::keyClick(focused, key, modifiers);
}

// The button of `box` that shows `title`; null when it has none.
inline QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

// Presses a button as a keyboard user does: Tab to it, then Space. False when it never took the
// focus.
inline bool pressWithSpace(QAbstractButton* button) {
    button->setFocus(Qt::TabFocusReason);
    if (!eventually([button] { return button->hasFocus(); }))
        return false;
    pressKey(Qt::Key_Space);
    return true;
}

// The widgets Tab (Shift+Tab when `backwards`) stops on in `window`, starting after the one
// focused now, until the walk is back where it began (or a generous number of presses).
inline std::vector<QPointer<QWidget>> tabStops(QWidget* window, bool backwards = false) {
    std::vector<QPointer<QWidget>> stops;
    QWidget* first = QApplication::focusWidget();
    for (int press = 0; press < 80; ++press) {
        pressKey(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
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

// The pointer, the wheel and the keyboard through the X server (XTest), as a user gives them: the
// only way to what Qt does with events the display delivers, such as a wheel passed on from a
// child to its parent, or a popup holding the pointer. True when xdotool ran and succeeded.
inline bool hasXdotool() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}
inline bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Counts the keys the application has been given through the display, once each is released: a
// key sent through the X server has arrived when the count goes up. Counted at its window, once a
// key, which has it also when a key's shortcut left no widget with the focus.
class KeysArrived : public QObject {
  public:
    KeysArrived() { qApp->installEventFilter(this); }
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType())
            ++count_;
        return QObject::eventFilter(watched, event);
    }

  private:
    int count_ = 0;
};

// A case's text as a test's name: its letters and digits.
inline std::string testName(const std::string& text) {
    std::string name;
    for (char ch : text)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    return name;
}

} // namespace orrindel::testing
