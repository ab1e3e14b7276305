/*
 * Describes a QToolButton with a menu to Qt's accessibility layer. Qt hands the factory a class
 * name and an object, and the factory builds the description for a fitting button. The child and
 * the expanded state are read from the button's menu at each call, so nothing is stored that could
 * go stale, and the menu actions are passed on to the button.
 */
#include "kit/MenuButtonAccessible.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QToolButton>

namespace orrindel::kit {

namespace {

class MenuButtonAccessible : public QAccessibleWidget {
  public:
    explicit MenuButtonAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
    // Child count, child, index and expanded state all ask here, so they agree with each other; a
    // button whose menu was taken away counts as closed.
    QMenu* openMenu() const {
        QMenu* menu = button()->menu();
        return menu && menu->isVisible() ? menu : nullptr;
    }

    int childCount() const override { return openMenu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        QMenu* menu = openMenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QMenu* menu = openMenu();
        return menu && child && child->object() == menu ? 0 : -1;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        // When Qt finds no accessible name for the widget, the button's own text serves.
        if (text.isEmpty() && kind == QAccessible::Name)
            text = button()->text();
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = openMenu() != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!button()->isEnabled())
            return;
        // Later, not here: the menu runs an event loop of its own until it closes, and the
        // screen reader waits for the action's answer.
        if (name == showMenuAction() || name == pressAction())
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }
};

// Qt asks again under the names of base classes, so subclasses of QToolButton arrive here too;
// null leaves the object to other factories.
QAccessibleInterface* menuButtonFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QToolButton") || !object || !object->isWidgetType())
        return nullptr;
    // Qt keeps the first description it gets, so the menu must be set before the button is first
    // asked about.
    auto* button = qobject_cast<QToolButton*>(object);
    return button && button->menu() ? new MenuButtonAccessible(button) : nullptr;
}

} // namespace

void installMenuButtonAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(menuButtonFactory);
}

} // namespace orrindel::kit
