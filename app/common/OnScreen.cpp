#include "app/common/OnScreen.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace orrindel {

namespace {

// Waits for the window's handle to be exposed, then has its task run once and goes. It watches the
// window too, whose handle may only be made as it shows.
class OnScreenWait : public QObject {
  public:
    OnScreenWait(QWidget* widget, std::function<void()> then)
        : QObject(widget), widget_(widget), then_(std::move(then)) {
        widget->window()->installEventFilter(this);
        watchHandle();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == widget_->window())
            watchHandle();
        else if (event->type() == QEvent::Expose && isOnScreen(*widget_) && then_) {
            // After the events that came with it: the window's place among them.
            QTimer::singleShot(0, widget_, std::move(then_));
            then_ = nullptr;
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void watchHandle() {
        if (QWindow* handle = widget_->window()->windowHandle())
            handle->installEventFilter(this);
    }

    QWidget* widget_;
    std::function<void()> then_;
};

} // namespace

bool isOnScreen(const QWidget& widget) {
    const QWindow* handle = widget.window()->windowHandle();
    return handle && handle->isExposed();
}

void whenOnScreen(QWidget* widget, std::function<void()> then) {
    if (isOnScreen(*widget)) {
        then();
        return;
    }
    new OnScreenWait(widget, std::move(then));
}

} // namespace orrindel
