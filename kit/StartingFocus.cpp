/*
 * Focuses a widget at once, then again after each Show event it receives, through an event filter
 * that is the widget's child and so is destroyed with it.
 */
#include "kit/StartingFocus.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orrindel::kit {
namespace {

class FocusOnShow : public QObject {
  public:
    explicit FocusOnShow(QWidget* target) : QObject(target), target_(target) {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, [target = target_] {
                // The zero timer runs after the show has been handled, when the widget may already
                // be hidden again; then the focus stays put.
                if (target && target->isVisible())
                    target->setFocus(Qt::OtherFocusReason);
            });
        }
        return false;
    }

  private:
    QPointer<QWidget> target_;
};

} // namespace

void startingFocus(QWidget* target, bool enabled) {
    if (!enabled)
        return;
    target->setFocus(Qt::OtherFocusReason);
    new FocusOnShow(target);
}

} // namespace orrindel::kit
