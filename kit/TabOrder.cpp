#include "kit/TabOrder.h"

#include <QWidget>

#include <unordered_set>

namespace orrindel::kit {

void orderTabStops(const std::vector<QWidget*>& sections) {
    std::vector<QWidget*> stops;
    std::unordered_set<QWidget*> taken;
    auto take = [&](QWidget* widget) {
        if (widget->focusPolicy() != Qt::NoFocus && taken.insert(widget).second)
            stops.push_back(widget);
    };
    for (QWidget* section : sections) {
        if (!section)
            continue;
        take(section);
        for (QWidget* w = section->nextInFocusChain(); w && w != section; w = w->nextInFocusChain())
            if (section->isAncestorOf(w))
                take(w);
    }
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace orrindel::kit
