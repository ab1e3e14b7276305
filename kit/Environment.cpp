/*
 * Stores the accent and the contrast setting as dynamic properties and finds them by walking up
 * the parents. A setter writes the property on one widget, then repaints it and its descendants.
 */
#include "kit/Environment.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace orrindel::kit {
namespace {

constexpr const char* kAccent = "corvoAccent";
constexpr const char* kIncreasedContrast = "corvoIncreasedContrast";

QVariant inherited(const QWidget* widget, const char* name) {
    // Starts at the widget itself, so its own value wins over a parent's.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant value = w->property(name);
        if (value.isValid())
            return value;
    }
    return {};
}

void repaintTree(QWidget* widget) {
    widget->update();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}

} // namespace

Accent accentOf(const QWidget* widget) {
    const QVariant value = inherited(widget, kAccent);
    return value.canConvert<Accent>() ? value.value<Accent>() : Accent::system();
}

QEvent::Type accentChangeEvent() {
    // Registered on the first call and then kept, so senders and receivers compare the same
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void setAccent(QWidget* widget, const Accent& accent) {
    widget->setProperty(kAccent, QVariant::fromValue(accent));
    repaintTree(widget);
    // Sent after the property is set, so a handler that calls accentOf() sees the new accent.
    QEvent changed(accentChangeEvent());
    QCoreApplication::sendEvent(widget, &changed);
    for (QWidget* child : widget->findChildren<QWidget*>())
        QCoreApplication::sendEvent(child, &changed);
}

bool increasedContrastOf(const QWidget* widget) {
    return inherited(widget, kIncreasedContrast).toBool();
}

void setIncreasedContrast(QWidget* widget, bool on) {
    widget->setProperty(kIncreasedContrast, on);
    repaintTree(widget);
}

} // namespace orrindel::kit
