#pragma once

#include "app/model/Mailbox.h"
#include "app/model/Result.h"

#include <QThreadPool>

#include <functional>
#include <memory>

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

// A private thread pool; its destructor waits for the work it started.
class ThreadPoolRunner : public BackgroundRunner {
  public:
    ThreadPoolRunner();
    ~ThreadPoolRunner() override;

    void run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox, std::function<void()> work,
             std::function<void()> finish) override;

  private:
    QThreadPool pool_;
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
