/*
 * Compares what the model wants on screen with the kind of window this object serves, and swaps
 * windows when they differ. Model changes reach follow() only if one of two watched answers
 * changed, while showing or restoring the window queues it regardless.
 */
#include "app/shell/views/FollowsSetup.h"

#include "app/application/AppModel.h"
#include "app/common/FollowModel.h"
#include "app/moving/MovingModel.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orrindel {

FollowsSetup::FollowsSetup(AppModel& model, bool isSetupWindow, QWidget* window,
                           OpenWindow openWindow, CloseWindow closeWindow)
    : QObject(window), model_(model), isSetupWindow_(isSetupWindow), window_(window),
      openWindow_(std::move(openWindow)), closeWindow_(std::move(closeWindow)), last_(watched()) {
    window->installEventFilter(this);
    auto followChange = [this] {
        auto now = watched();
        if (now == last_)
            return;
        // Stored before the rule runs, so a change signalled while windows open is compared with
        // the new state.
        last_ = now;
        follow();
    };
    followModel(model, this, followChange);
    connect(&model.movingArea(), &MovingModel::changed, this, followChange);
}

std::pair<bool, bool> FollowsSetup::watched() const {
    return {model_.showsOnboarding(), model_.hasPendingDecision()};
}

bool FollowsSetup::eventFilter(QObject* watched, QEvent* event) {
    // Coming on screen again, shown or restored from the dock, runs the rule too.
    if (watched == window_ &&
        (event->type() == QEvent::Show ||
         (event->type() == QEvent::WindowStateChange && !window_->isMinimized())))
        QTimer::singleShot(0, this, &FollowsSetup::follow);
    return QObject::eventFilter(watched, event);
}

void FollowsSetup::follow() {
    // A window that is not on screen has nothing to hand over.
    if (!window_->isVisible())
        return;
    const bool wantsSetup = model_.showsOnboarding();
    if (wantsSetup == isSetupWindow_)
        return;
    openWindow_(wantsSetup ? "setup" : "main");
    // If setup starts while a decision is pending, the pair is true, true: setup opens and this
    // window stays. Answering makes it true, false, which runs the rule again and closes this
    // window.
    if (!isSetupWindow_ && model_.hasPendingDecision())
        return;
    QPointer<QWidget> window = window_;
    // Closing waits for the event loop, and the window may have been destroyed or hidden by then,
    // hence the second check.
    QTimer::singleShot(0, this, [this, window] {
        if (window && window->isVisible())
            closeWindow_(window);
    });
}

} // namespace orrindel
