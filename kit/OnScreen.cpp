#include "kit/OnScreen.h"

#include <QWidget>

namespace orrindel::kit {

QRect shownPart(const QWidget* widget) {
    if (!widget || !widget->isVisible())
        return {};
    // Each widget clips its children: walk up to the window, keeping what each one shows.
    QRect part = widget->rect();
    QPoint offset;
    for (const QWidget* at = widget; !at->isWindow() && at->parentWidget();
         at = at->parentWidget()) {
        offset += at->pos();
        part &= at->parentWidget()->rect().translated(-offset);
        if (part.isEmpty())
            return {};
    }
    return part;
}

} // namespace orrindel::kit
