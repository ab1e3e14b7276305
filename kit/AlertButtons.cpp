#include "kit/AlertButtons.h"

#include "kit/CorvoButtonStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>

namespace orrindel::kit {
namespace {

using Role = CorvoButtonStyle::Role;

void giveRolesNow(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        if (CorvoButtonStyle::roleOf(button))
            continue;
        CorvoButtonStyle::apply(button, box->buttonRole(button) == QMessageBox::DestructiveRole
                                            ? Role::destructive
                                            : Role::secondary);
    }
}

class RolesOnShow : public QObject {
  public:
    explicit RolesOnShow(QMessageBox* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::Show)
            giveRolesNow(box_);
        return QObject::eventFilter(watched, event);
    }

  private:
    QMessageBox* box_;
};

} // namespace

void giveButtonsRoles(QMessageBox* box) {
    new RolesOnShow(box);
}

} // namespace orrindel::kit
