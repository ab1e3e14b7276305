/*
 * Posts a zero timer whose callback shares the state, so it can still read `gone` after the owner
 * is destroyed.
 */
#include "kit/LaterOnce.h"

#include <QTimer>

namespace orrindel::kit {

LaterOnce::LaterOnce(QObject* context, std::function<void()> action)
    : context_(context), state_(std::make_shared<State>(State{std::move(action)})) {}

LaterOnce::~LaterOnce() {
    state_->gone = true;
}

void LaterOnce::request() {
    if (state_->pending)
        return;
    state_->pending = true;
    QTimer::singleShot(0, context_, [state = state_] {
        if (state->gone)
            return;
        // Cleared before the action runs, so the action can request another run.
        state->pending = false;
        state->action();
    });
}

} // namespace orrindel::kit
