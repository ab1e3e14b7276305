#include "kit/TabOrder.h"

#include <QWidget>

#include <algorithm>
#include <unordered_set>

namespace orrindel::kit {

namespace {

QWidget* deepestProxy(QWidget* widget) {
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The widgets of `section` around `control` that hand their focus to it (a field's frame), the
// outermost first. Tab stops on them too, so each goes right before the control.
std::vector<QWidget*> framesOf(QWidget* control, QWidget* section) {
    std::vector<QWidget*> frames;
    for (QWidget* up = control->parentWidget(); up && (up == section || section->isAncestorOf(up));
         up = up->parentWidget())
        if (up->focusProxy() && deepestProxy(up) == control)
            frames.push_back(up);
    std::reverse(frames.begin(), frames.end());
    return frames;
}

} // namespace

void orderTabStops(const std::vector<QWidget*>& sections) {
    // The window's chain as it stands, read from the window itself: a section that takes no
    // focus keeps its own place in the chain, which an earlier ordering may have left behind
    // some of its widgets, while widgets made since join at the chain's end.
    std::vector<QWidget*> chain;
    for (QWidget* section : sections) {
        if (!section)
            continue;
        QWidget* window = section->window();
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            chain.push_back(w);
        break;
    }
    std::vector<QWidget*> stops;
    std::unordered_set<QWidget*> taken;
    auto take = [&](QWidget* widget, QWidget* section) {
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() || taken.count(widget))
            return;
        for (QWidget* frame : framesOf(widget, section))
            if (taken.insert(frame).second)
                stops.push_back(frame);
        taken.insert(widget);
        stops.push_back(widget);
    };
    for (QWidget* section : sections) {
        if (!section)
            continue;
        take(section, section);
        for (QWidget* w : chain)
            if (section->isAncestorOf(w))
                take(w, section);
    }
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace orrindel::kit
