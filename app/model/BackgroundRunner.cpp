/*
 * Queues jobs by priority and serves them with threads started on demand. run adds a job and
 * starts or wakes a thread; serve takes jobs out under lock_, which guards the queues and idle_,
 * and runs them with it released.
 */
#include "app/model/BackgroundRunner.h"

namespace orrindel {

ThreadPoolRunner::ThreadPoolRunner(std::size_t maxThreads) : maxThreads_(maxThreads) {}

ThreadPoolRunner::~ThreadPoolRunner() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    // The lock is already released here: the threads need it to drain the queues and leave.
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void ThreadPoolRunner::run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox,
                           std::function<void()> work, std::function<void()> finish) {
    auto job = [mailbox = std::move(mailbox), work = std::move(work), finish = std::move(finish)] {
        work();
        mailbox->post(finish);
    };
    std::lock_guard guard(lock_);
    (priority == WorkPriority::userInitiated ? userInitiated_ : utility_).push_back(std::move(job));
    // A notified thread counts as idle until it wakes, so jobs are weighed against idle threads:
    // with one idle, a second job queued before it wakes gives 2 > 1 and starts another thread if
    // the limit allows.
    if (userInitiated_.size() + utility_.size() > idle_ && threads_.size() < maxThreads_)
        threads_.emplace_back([this] { serve(); });
    else
        wake_.notify_one();
}

void ThreadPoolRunner::serve() {
    std::unique_lock guard(lock_);
    for (;;) {
        ++idle_;
        wake_.wait(guard, [this] { return ending_ || hasWork(); });
        --idle_;
        // Waking without work happens only when ending, so jobs still queued at that point run
        // first.
        if (!hasWork())
            return;
        auto& queue = userInitiated_.empty() ? utility_ : userInitiated_;
        std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        guard.unlock();
        job();
        // What the work held (a password, say) goes before the thread waits for more.
        job = nullptr;
        guard.lock();
    }
}

} // namespace orrindel
