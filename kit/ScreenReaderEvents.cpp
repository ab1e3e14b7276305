#include "kit/ScreenReaderEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPointer>

namespace orrindel::kit {

namespace {

// The widget taking the keyboard focus, from the moment it hears of it until Qt has told of the
// focus (or, at the latest, until the events waiting now have been handled).
class FocusArrival : public QObject {
  public:
    using QObject::QObject;

    QPointer<QObject> arriving;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            arriving = watched;
            QMetaObject::invokeMethod(
                this, [this] { arriving = nullptr; }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Qt keeps one handler of accessibility events for the whole application, a plain function, so
// what it needs lives here, set once as it is installed.
struct Handling {
    // What handled the events before: nothing (Qt then hands them to its accessibility bridge),
    // or another handler.
    QAccessible::UpdateHandler before = nullptr;
    QPointer<FocusArrival> focus;
};

Handling& handling() {
    static Handling state;
    return state;
}

bool listOpen(const QComboBox* box) {
    // The box's list is a popup of its own, the box its parent.
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->parentWidget() == box;
}

// A choice made where the user isn't: the box neither has the keyboard nor its list open.
bool choiceUnheard(const QAccessibleEvent* event) {
    if (event->type() != QAccessible::ValueChanged)
        return false;
    const auto* box = qobject_cast<const QComboBox*>(event->object());
    return box && !box->hasFocus() && !listOpen(box);
}

// The caret or selection of the widget that is taking the focus, before its focus is told.
bool beforeTheFocus(const QAccessibleEvent* event) {
    if (event->type() != QAccessible::TextCaretMoved &&
        event->type() != QAccessible::TextSelectionChanged)
        return false;
    const FocusArrival* focus = handling().focus;
    return focus && event->object() && event->object() == focus->arriving;
}

void handle(QAccessibleEvent* event) {
    if (!screenReaderHears(*event))
        return;
    if (handling().before) {
        handling().before(event);
        return;
    }
    // Qt hands an event to its bridge only while no handler is installed. (A table's change of
    // rows reaches the table's description a second time on the way, which the kit's lists, and
    // Qt's tables with no row headers, the application's, take as once.)
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

} // namespace

bool screenReaderHears(const QAccessibleEvent& event) {
    if (choiceUnheard(&event) || beforeTheFocus(&event))
        return false;
    if (event.type() == QAccessible::Focus && handling().focus)
        handling().focus->arriving = nullptr;
    return true;
}

void installScreenReaderEvents() {
    if (!handling().focus && qApp) {
        handling().focus = new FocusArrival(qApp);
        qApp->installEventFilter(handling().focus);
    }
    static const bool installed = [] {
        handling().before = QAccessible::installUpdateHandler(handle);
        return true;
    }();
    (void)installed;
}

} // namespace orrindel::kit
