/*
 * Queues calls under a lock and sends the target's event loop one delivery event per call, so each
 * event takes at most one call from the front.
 */
#include "app/model/Mailbox.h"

#include <QMetaObject>

namespace orrindel {

void Mailbox::post(std::function<void()> call) {
    std::lock_guard guard(lock_);
    if (!open_)
        return;
    waiting_.push_back(std::move(call));
    QMetaObject::invokeMethod(
        target_, [mailbox = shared_from_this()] { mailbox->deliverOne(); }, Qt::QueuedConnection);
}

void Mailbox::deliverOne() {
    std::function<void()> call;
    {
        std::lock_guard guard(lock_);
        // Events still queued when close emptied the deque end here.
        if (waiting_.empty())
            return;
        call = std::move(waiting_.front());
        waiting_.pop_front();
    }
    // Runs after the lock is released, so the call may itself post or close without deadlocking.
    call();
}

void Mailbox::close() {
    // Declared before the guard, so the dropped calls are destroyed only after the lock is
    // released.
    std::deque<std::function<void()>> dropped;
    std::lock_guard guard(lock_);
    open_ = false;
    dropped.swap(waiting_);
}

} // namespace orrindel
