#include "kit/FocusProxyAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace orrindel::kit {

namespace {

class FocusProxyOwnerAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The widget's focus is its proxy's, and the proxy reports it.
        if (widget()->focusProxy())
            state.focused = false;
        return state;
    }
};

// Only for widgets no class of their own describes better: Qt's and the kit's own controls are
// asked about under their own class names first.
QAccessibleInterface* focusProxyFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->focusProxy() ? new FocusProxyOwnerAccessible(widget) : nullptr;
}

} // namespace

void installFocusProxyAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(focusProxyFactory);
}

} // namespace orrindel::kit
