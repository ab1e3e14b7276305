/*
 * Keeps a hover text in a child object of the widget and shows it by catching the widget's tooltip
 * event before the widget handles it, so the widget's own tooltip can stay empty.
 */
#include "kit/HoverTip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace orrindel::kit {

HoverTip::HoverTip(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

void HoverTip::set(QWidget* widget, const QString& text) {
    auto* tip = widget->findChild<HoverTip*>(QString(), Qt::FindDirectChildrenOnly);
    if (!tip)
        tip = new HoverTip(widget);
    tip->text_ = text;
    if (!text.isEmpty())
        widget->setToolTip(QString());
}

void HoverTip::set(QWidget* widget, const QString& text, const QString& reason) {
    // The reason goes in first: the call below clears the tooltip only for a non-empty text, and
    // with a reason it passes an empty one.
    widget->setToolTip(reason);
    set(widget, reason.isEmpty() ? text : QString());
}

QString HoverTip::shown(const QWidget* widget) {
    const QString text = of(widget);
    return text.isEmpty() ? widget->toolTip() : text;
}

QString HoverTip::of(const QWidget* widget) {
    const auto* tip = widget->findChild<HoverTip*>(QString(), Qt::FindDirectChildrenOnly);
    return tip ? tip->text_ : QString();
}

bool HoverTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || text_.isEmpty() || watched != parent())
        return QObject::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), text_, static_cast<QWidget*>(watched));
    // Ends the event here, so the widget doesn't answer it too.
    return true;
}

} // namespace orrindel::kit
