/*
 * Runs a callback on a widget's show events through an event filter, before the widget handles the
 * event itself. Each call adds a watch beside any earlier ones.
 */
#include "kit/OnShow.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace orrindel::kit {
namespace {

class ShowWatch : public QObject {
  public:
    // Being the widget's child, the watch is deleted with it, so widget_ needs no guard.
    ShowWatch(QWidget* widget, std::function<void()> act)
        : QObject(widget), widget_(widget), act_(std::move(act)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Show)
            act_();
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* widget_;
    std::function<void()> act_;
};

} // namespace

void onEveryShow(QWidget* widget, std::function<void()> act) {
    new ShowWatch(widget, std::move(act));
}

} // namespace orrindel::kit
