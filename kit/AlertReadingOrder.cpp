#include "kit/AlertReadingOrder.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QMessageBox>

namespace orrindel::kit {
namespace {

// A screen reader reads a widget's children in the order they were made; raising the buttons
// makes them the last child, and the buttons overlap nothing.
void buttonsLast(QMessageBox* box) {
    if (auto* buttons = box->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly))
        buttons->raise();
}

class ButtonsLast : public QObject {
  public:
    explicit ButtonsLast(QMessageBox* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::Show)
            buttonsLast(box_);
        return QObject::eventFilter(watched, event);
    }

  private:
    QMessageBox* box_;
};

} // namespace

void readInScreenOrder(QMessageBox* box) {
    new ButtonsLast(box);
}

} // namespace orrindel::kit
