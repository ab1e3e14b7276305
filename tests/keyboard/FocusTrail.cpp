/*
 * Records how the keyboard focus moves during a test and prints that record to stderr at the
 * test's first failure. Two event filters feed it, one reading raw X focus events and the other
 * Qt's window events, and both write through one function that stamps each line with the time and
 * drops the oldest. A test's start empties the record and restarts the clock. At the failure the
 * display is asked directly who has the focus, and its answer is printed beside Qt's own view, so
 * a disagreement between the two shows.
 */
#include "tests/keyboard/FocusTrail.h"

#include "tests/keyboard/XDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orrindel::testing {

namespace {

constexpr std::size_t keptLines = 400;

QString hex(std::uint32_t id) {
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

QString describe(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("none");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->windowTitle());
    // internalWinId() only reads the id, where winId() would create a native window for a widget
    // that has none and so change what is being observed.
    if (widget->internalWinId())
        text += QLatin1Char(' ') + hex(static_cast<std::uint32_t>(widget->internalWinId()));
    return text;
}

QString describe(const QWindow* window) {
    if (!window)
        return QStringLiteral("none");
    // All three texts go into one arg() call, so a title that itself contains something like "%3"
    // is not substituted again.
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->title(),
             hex(static_cast<std::uint32_t>(window->winId())));
}

// The application's window with this id on the display; null when it is not the application's.
const QWidget* applicationWindow(std::uint32_t id) {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->internalWinId() == id)
            return window;
    return nullptr;
}

// The application's window with this id on the display, or the bare id.
QString windowNamed(std::uint32_t id) {
    // Looks only in Qt's own list of windows, so the native event filter, which names windows this
    // way, sends no request to the display while an event is being delivered.
    if (const QWidget* window = applicationWindow(id))
        return describe(window);
    return hex(id) + QStringLiteral(" (not the application's)");
}

const char* modeName(std::uint8_t mode) {
    switch (mode) {
    case XCB_NOTIFY_MODE_NORMAL:
        return "Normal";
    case XCB_NOTIFY_MODE_GRAB:
        return "Grab";
    case XCB_NOTIFY_MODE_UNGRAB:
        return "Ungrab";
    case XCB_NOTIFY_MODE_WHILE_GRABBED:
        return "WhileGrabbed";
    default:
        return "?";
    }
}

const char* detailName(std::uint8_t detail) {
    switch (detail) {
    case XCB_NOTIFY_DETAIL_ANCESTOR:
        return "Ancestor";
    case XCB_NOTIFY_DETAIL_VIRTUAL:
        return "Virtual";
    case XCB_NOTIFY_DETAIL_INFERIOR:
        return "Inferior";
    case XCB_NOTIFY_DETAIL_NONLINEAR:
        return "Nonlinear";
    case XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL:
        return "NonlinearVirtual";
    case XCB_NOTIFY_DETAIL_POINTER:
        return "Pointer";
    case XCB_NOTIFY_DETAIL_POINTER_ROOT:
        return "PointerRoot";
    case XCB_NOTIFY_DETAIL_NONE:
        return "None";
    default:
        return "?";
    }
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Reads a property without deleting it. The length is in 32-bit units, so 64 allows up to 256
// bytes. The result is null if the request fails, but a property that isn't set still gives a
// reply, with an empty value, so callers check the length too.
PropertyReply property(const XConnection& x, std::uint32_t window, const char* name,
                       std::uint32_t type, std::uint32_t longs) {
    xcb_connection_t* c = x.get();
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, x.atom(name), type, 0, longs),
                               nullptr),
        &std::free);
}

// The window as the display knows it: the application's by its class and title, another
// program's by its WM_CLASS.
QString windowOnDisplay(const XConnection& x, std::uint32_t id) {
    if (const QWidget* window = applicationWindow(id))
        return describe(window);
    if (id == XCB_NONE)
        return QStringLiteral("none");
    // As an input focus, 1 is not a window id: it means that the keyboard follows the pointer.
    if (id == 1)
        return QStringLiteral("PointerRoot");
    if (id == x.screen()->root)
        return QStringLiteral("the root window");
    QString text = hex(id) + QStringLiteral(" (not the application's");
    if (PropertyReply wmClass = property(x, id, "WM_CLASS", XCB_ATOM_STRING, 64)) {
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                         xcb_get_property_value_length(wmClass.get()));
        // WM_CLASS holds two strings, each ended by a zero byte: "xterm\0XTerm\0" becomes "xterm
        // XTerm " and is then trimmed.
        bytes.replace('\0', ' ');
        if (!bytes.trimmed().isEmpty())
            text += QStringLiteral(": ") + QString::fromLocal8Bit(bytes.trimmed());
    }
    return text + QLatin1Char(')');
}

// Where the display has the keyboard, which window the window manager calls active, and the
// windows it manages that are not the application's.
QString displaysFocus() {
    XConnection x;
    xcb_connection_t* c = x.get();
    if (!c)
        return QStringLiteral("display: unreachable\n");
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    QString text = QStringLiteral("display's input focus: %1\n")
                       .arg(focus ? windowOnDisplay(x, focus->focus) : QStringLiteral("no answer"));
    PropertyReply active = property(x, x.screen()->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
    // An id takes four bytes. A shorter value, such as the empty one of a property that isn't set,
    // has no id to read and is reported as "none".
    text += QStringLiteral("window manager's active window: %1\n")
                .arg(active && xcb_get_property_value_length(active.get()) >= 4
                         ? windowOnDisplay(x, *static_cast<const std::uint32_t*>(
                                                  xcb_get_property_value(active.get())))
                         : QStringLiteral("none"));
    if (PropertyReply clients =
            property(x, x.screen()->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 256)) {
        const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(clients.get()));
        // The length is in bytes and each id takes four, so 12 bytes are three windows. The
        // request above caps the list at 256. The application's own windows are listed too, by
        // class and title.
        const int count = xcb_get_property_value_length(clients.get()) / 4;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("managed: %1\n").arg(windowOnDisplay(x, ids[i]));
    }
    return text;
}

} // namespace

FocusTrail::FocusTrail() {
    clock_.start();
    // The application object must exist by now. Installed on it, the two filters see events for
    // every window, and their lines fall into one record in the order they happened.
    qApp->installNativeEventFilter(this);
    qApp->installEventFilter(this);
}

FocusTrail::~FocusTrail() {
    // qApp is null once the application object is gone, and this object may outlive it.
    if (qApp) {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }
}

bool FocusTrail::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // The message may be read as an xcb event only when the type says so; other platforms pass
    // other structures.
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client rather than by the server. Masking it off
    // gives the same kind either way: 0x89 becomes 9, FocusIn.
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
        return false;
    // FocusOut has the same layout as FocusIn, so one cast serves both.
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    note(QStringLiteral("display: %1 %2 mode %3 detail %4")
             .arg(kind == XCB_FOCUS_IN ? QStringLiteral("FocusIn") : QStringLiteral("FocusOut"),
                  windowNamed(focus->event), QString::fromLatin1(modeName(focus->mode)),
                  QString::fromLatin1(detailName(focus->detail))));
    // False lets the event go on to Qt; true would swallow it and change the focus handling under
    // test.
    return false;
}

bool FocusTrail::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate &&
        type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Child widgets get Show and Hide as well; only windows are noted, so that they don't crowd
    // the record.
    if (!widget || !widget->isWindow())
        return false;
    const char* what = type == QEvent::WindowActivate     ? "activated"
                       : type == QEvent::WindowDeactivate ? "deactivated"
                       : type == QEvent::Show             ? "shown"
                                                          : "hidden";
    note(QStringLiteral("Qt: %1 %2%3")
             .arg(describe(widget), QString::fromLatin1(what),
                  event->spontaneous() ? QStringLiteral(" (from the display)") : QString()));
    return false;
}

void FocusTrail::OnTestStart(const ::testing::TestInfo&) {
    lines_.clear();
    told_ = false;
    clock_.restart();
}

void FocusTrail::OnTestPartResult(const ::testing::TestPartResult& result) {
    if (!result.failed() || told_)
        return;
    // A test can fail many times over; only the first failure prints, while the state that led to
    // it is still there. The next test's start allows it again.
    told_ = true;
    QString text = QStringLiteral("Where the keyboard went in this test (ms since it began):\n");
    for (const QString& line : lines_)
        text += line + QLatin1Char('\n');
    text += whereTheKeyboardIsNow();
    std::fputs(qPrintable(text), stderr);
}

void FocusTrail::note(const QString& line) {
    // The time is padded to six characters so that the lines align: 42 ms gives "    42 " before
    // the text. The line is substituted last, so a percent sign in it is left alone.
    lines_.push_back(QStringLiteral("%1 %2").arg(clock_.elapsed(), 6).arg(line));
    // The 401st line pushes out the first, so a long test keeps the events nearest its failure.
    if (lines_.size() > keptLines)
        lines_.pop_front();
}

QString FocusTrail::whereTheKeyboardIsNow() const {
    QString text = QStringLiteral("At the failure (%1 ms):\n").arg(clock_.elapsed());
    // The display's answer comes first, then Qt's. If the display names one window and Qt another,
    // or none, the focus was lost between them.
    text += displaysFocus();
    text += QStringLiteral("Qt's focus window: %1\n").arg(describe(QGuiApplication::focusWindow()));
    text += QStringLiteral("Qt's active window: %1\n").arg(describe(QApplication::activeWindow()));
    text += QStringLiteral("Qt's focus widget: %1\n").arg(describe(QApplication::focusWidget()));
    text += QStringLiteral("Qt's modal window: %1\n").arg(describe(QGuiApplication::modalWindow()));
    text +=
        QStringLiteral("Qt's open popup: %1\n").arg(describe(QApplication::activePopupWidget()));
    // Hidden windows are left out. Modal ones are marked, since they keep input from the windows
    // they block.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            text += QStringLiteral("shown: %1%2\n")
                        .arg(describe(window), window->windowModality() == Qt::NonModal
                                                   ? QString()
                                                   : QStringLiteral(" (modal)"));
    return text;
}

} // namespace orrindel::testing
