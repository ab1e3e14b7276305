#include "app/model/BackgroundRunner.h"

namespace orrindel {

ThreadPoolRunner::ThreadPoolRunner() {
    // Backup actions run one at a time; a second thread lets a folder scan run beside one.
    pool_.setMaxThreadCount(2);
}

ThreadPoolRunner::~ThreadPoolRunner() {
    pool_.waitForDone();
}

void ThreadPoolRunner::run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox,
                           std::function<void()> work, std::function<void()> finish) {
    pool_.start(
        [mailbox = std::move(mailbox), work = std::move(work), finish = std::move(finish)] {
            work();
            mailbox->post(finish);
        },
        priority == WorkPriority::userInitiated ? 1 : 0);
}

} // namespace orrindel
