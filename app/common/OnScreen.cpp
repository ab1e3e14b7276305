#include "app/common/OnScreen.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace orrindel {

namespace {

// How long a window shown and not yet exposed is waited for. Some window managers leave a window
// they map again right after it was hidden without the notice that exposes it: what waits for it
// must not wait for ever. Framed, it stands where the window manager put it; unframed, it may
// still be on its way there on a busy computer.
constexpr std::chrono::milliseconds kFramedLongEnough{400};
constexpr std::chrono::milliseconds kShownLongEnough{3000};

// Waits for the window's handle to be exposed, or to have shown for a short while, then has its
// task run once and goes. It watches the window too, whose handle may only be made as it shows.
class OnScreenWait : public QObject {
  public:
    OnScreenWait(QWidget* widget, std::function<void()> then)
        : QObject(widget), widget_(widget), then_(std::move(then)) {
        shownLongEnough_.setSingleShot(true);
        shownLongEnough_.setInterval(kFramedLongEnough);
        connect(&shownLongEnough_, &QTimer::timeout, this, &OnScreenWait::lookAgain);
        widget->window()->installEventFilter(this);
        watchHandle();
        if (widget->window()->isVisible())
            startShown();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == widget_->window()) {
            watchHandle();
            startShown();
        } else if (event->type() == QEvent::Hide && watched == widget_->window()) {
            shownLongEnough_.stop();
        } else if (event->type() == QEvent::Expose && isOnScreen(*widget_)) {
            finish();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void startShown() {
        shown_.start();
        shownLongEnough_.start();
    }

    void lookAgain() {
        QWidget* window = widget_->window();
        if (!window->isVisible())
            return;
        const QWindow* handle = window->windowHandle();
        const bool framed = handle && !handle->frameMargins().isNull();
        if (framed || std::chrono::milliseconds(shown_.elapsed()) >= kShownLongEnough)
            finish();
        else
            shownLongEnough_.start();
    }

    void watchHandle() {
        if (QWindow* handle = widget_->window()->windowHandle())
            handle->installEventFilter(this);
    }

    void finish() {
        if (!then_)
            return;
        shownLongEnough_.stop();
        // After the events that came with it: the window's place among them.
        QTimer::singleShot(0, widget_, std::move(then_));
        then_ = nullptr;
        deleteLater();
    }

    QWidget* widget_;
    std::function<void()> then_;
    QElapsedTimer shown_;
    QTimer shownLongEnough_;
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
