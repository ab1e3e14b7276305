#include "app/model/Mailbox.h"

#include <QMetaObject>

namespace orrindel {

void Mailbox::post(std::function<void()> call) {
    std::lock_guard guard(lock_);
    if (open_)
        QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
}

void Mailbox::close() {
    std::lock_guard guard(lock_);
    open_ = false;
}

} // namespace orrindel
