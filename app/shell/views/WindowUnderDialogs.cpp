/*
 * Climbs from each dialog to its parent's top-level window, stopping at a non-dialog or a
 * parentless dialog; null gives null.
 */
#include "app/shell/views/WindowUnderDialogs.h"

#include <QDialog>
#include <QWidget>

namespace orrindel {

const QWidget* windowUnderDialogs(const QWidget* window) {
    const QWidget* over = window;
    while (qobject_cast<const QDialog*>(over) && over->parentWidget())
        over = over->parentWidget()->window();
    return over;
}

} // namespace orrindel
