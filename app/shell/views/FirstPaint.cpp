#include "app/shell/views/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace orrindel {

void FirstPaint::then(QWidget* window, std::function<void()> action, int fallbackMs) {
    new FirstPaint(window, std::move(action), fallbackMs);
}

FirstPaint::FirstPaint(QWidget* window, std::function<void()> action, int fallbackMs)
    : QObject(QCoreApplication::instance()), window_(window), action_(std::move(action)) {
    // Paint events go to the widgets of the window, not to the window itself.
    QCoreApplication::instance()->installEventFilter(this);
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &FirstPaint::finish);
    fallback_.start(fallbackMs);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !done_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (!window_ || widget->window() == window_.data())) {
            // The rest of this frame is painted before the queued task runs.
            done_ = true;
            QMetaObject::invokeMethod(this, &FirstPaint::finish, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaint::finish() {
    QCoreApplication::instance()->removeEventFilter(this);
    fallback_.stop();
    auto action = std::move(action_);
    action_ = nullptr;
    deleteLater();
    if (action)
        action();
}

} // namespace orrindel
