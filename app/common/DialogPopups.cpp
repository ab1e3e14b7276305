#include "app/common/DialogPopups.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QEvent>

namespace orrindel {

namespace {

class ClosesPopups : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The dialog leaves the screen as it hides, before the window under it can take the focus.
        if (event->type() == QEvent::Hide && watched == parent()) {
            for (auto* completer : parent()->findChildren<QCompleter*>()) {
                if (completer->popup()->isVisible())
                    completer->popup()->hide();
            }
        }
        return false;
    }
};

} // namespace

void closePopupsWithDialog(QDialog& dialog) {
    dialog.installEventFilter(new ClosesPopups(&dialog));
}

} // namespace orrindel
