#include "app/common/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orrindel {

namespace {

// Gives the keyboard back to `had` as soon as it can take it: the controls a dialog turned off
// come back on as their views next follow the model, some of them only on a later turn of the
// event loop. Only while the window's focus still sits where the dialog's absence left it
// (`displaced`); once it has moved on, the user or the dialog's outcome chose that place.
class FocusReturner : public QObject {
  public:
    FocusReturner(QWidget* had, QWidget* displaced)
        : QObject(had), had_(had), displaced_(displaced) {
        had_->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] {
            if (!stillDisplaced())
                deleteLater();
        });
        QTimer::singleShot(0, this, &FocusReturner::tryNow);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == had_ &&
            (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show))
            QTimer::singleShot(0, this, &FocusReturner::tryNow);
        return QObject::eventFilter(watched, event);
    }

  private:
    bool stillDisplaced() const { return had_->window()->focusWidget() == displaced_; }

    void tryNow() {
        if (!stillDisplaced()) {
            deleteLater();
            return;
        }
        if (!had_->isVisible() || !had_->isEnabled())
            return;
        had_->setFocus(Qt::OtherFocusReason);
        deleteLater();
    }

    QWidget* had_;
    QPointer<QWidget> displaced_;
};

} // namespace

bool holdsFocus(const QWidget* widget) {
    const QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

void returnFocusAfter(QDialog* dialog, QWidget* had) {
    if (!had)
        return;
    QObject::connect(dialog, &QDialog::finished, had, [dialog, had] {
        // Where the focus went while `had` could not keep it.
        QPointer<QWidget> displaced = had->window()->focusWidget();
        if (displaced == had)
            return;
        // Once the dialog's marks are gone too.
        QObject::connect(dialog, &QObject::destroyed, had,
                         [had, displaced] { new FocusReturner(had, displaced); });
    });
}

} // namespace orrindel
