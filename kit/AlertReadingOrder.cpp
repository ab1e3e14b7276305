#include "kit/AlertReadingOrder.h"

#include "kit/OnShow.h"

#include <QDialogButtonBox>
#include <QMessageBox>

namespace orrindel::kit {
namespace {

// A screen reader reads a widget's children in the order they were made; raising the buttons
// makes them the last child, and the buttons overlap nothing.
void buttonsLast(QMessageBox* box) {
    if (auto* buttons = box->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly))
        buttons->raise();
}

} // namespace

void readInScreenOrder(QMessageBox* box) {
    onEveryShow(box, [box] { buttonsLast(box); });
}

} // namespace orrindel::kit
