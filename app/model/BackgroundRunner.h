#pragma once

#include "app/model/Mailbox.h"
#include "app/model/Result.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orrindel {

enum class WorkPriority { userInitiated, utility };

// Runs work away from the thread that owns the application's objects and hands the end back
// to that thread.
class BackgroundRunner {
  public:
    virtual ~BackgroundRunner() = default;

    // Runs work on another thread, then finish through the mailbox (dropped once it is closed).
    virtual void run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox,
                     std::function<void()> work, std::function<void()> finish) = 0;
};

// A few threads of its own, started as work arrives; work the user asked for goes ahead of
// utility work that has not started yet. The destructor waits for all the work it was given.
// The work passes to its thread under this runner's own lock, so whatever the caller wrote
// before run is seen by the work (also by the thread sanitizer, which cannot see Qt's locks).
class ThreadPoolRunner : public BackgroundRunner {
  public:
    // Backup actions run one at a time; a second thread lets a folder scan run beside one.
    explicit ThreadPoolRunner(std::size_t maxThreads = 2);
    ~ThreadPoolRunner() override;
    ThreadPoolRunner(const ThreadPoolRunner&) = delete;
    ThreadPoolRunner& operator=(const ThreadPoolRunner&) = delete;

    void run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox, std::function<void()> work,
             std::function<void()> finish) override;

  private:
    void serve();
    bool hasWork() const { return !userInitiated_.empty() || !utility_.empty(); }

    const std::size_t maxThreads_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> userInitiated_;
    std::deque<std::function<void()>> utility_;
    std::size_t idle_ = 0;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// Runs work in the background and calls done with its result through the mailbox.
template <class T>
void runInBackground(BackgroundRunner& runner, WorkPriority priority,
                     std::shared_ptr<Mailbox> mailbox, std::function<T()> work, Done<T> done) {
    auto slot = std::make_shared<std::optional<Result<T>>>();
    runner.run(
        priority, std::move(mailbox), [slot, work = std::move(work)] { *slot = capture<T>(work); },
        [slot, done = std::move(done)] { done(std::move(**slot)); });
}

} // namespace orrindel
