/*
 * Compiles literals once, on a detached thread or on that of the first waiter, and shares the
 * result through a Job that both sides own. The phase, guarded by the lock, goes from waiting to
 * running to done, and whoever takes the first step does the compiling. ready and failed poll
 * without blocking on a compilation; wait blocks.
 */
#include "core/tool/LiteralCompilation.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace orrindel {

struct LiteralCompilation::Job {
    enum class Phase { waiting, running, done };

    std::mutex lock;
    std::condition_variable finished;
    Phase phase = Phase::waiting;
    std::atomic<bool> done{false};
    std::shared_ptr<const LiteralDatabase> result;
    // Forms of secret values: wiped once compiled, or when never compiled.
    std::vector<Literal> literals;

    ~Job() { wipe(); }

    void wipe() {
        for (auto& literal : literals)
            explicit_bzero(literal.bytes.data(), literal.bytes.size());
        literals.clear();
    }

    void run() {
        std::vector<LiteralDatabase::Literal> views;
        // Read without the lock: only the one caller that set the phase to running gets here, and
        // nobody else touches the literals meanwhile.
        for (const auto& literal : literals)
            views.push_back({literal.bytes, literal.caseless});
        auto database = LiteralDatabase::compile(Hyperscan::load(), views);
        std::lock_guard guard(lock);
        wipe();
        result = std::move(database);
        phase = Phase::done;
        // Set after the result, so a reader that sees true finds the result in place.
        done.store(true, std::memory_order_release);
        finished.notify_all();
    }
};

LiteralCompilation::LiteralCompilation(std::vector<Literal> literals)
    : job_(std::make_shared<Job>()) {
    job_->literals = std::move(literals);
}

void LiteralCompilation::start() {
    {
        std::lock_guard guard(job_->lock);
        if (job_->phase != Job::Phase::waiting)
            return;
        job_->phase = Job::Phase::running;
    }
    // The lambda's own pointer keeps the Job alive if the LiteralCompilation goes first.
    std::thread([job = job_] { job->run(); }).detach();
}

bool LiteralCompilation::started() const {
    std::lock_guard guard(job_->lock);
    return job_->phase != Job::Phase::waiting;
}

std::shared_ptr<const LiteralDatabase> LiteralCompilation::ready() const {
    // Spares the callers the lock for as long as there is nothing to fetch.
    if (!job_->done.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard guard(job_->lock);
    return job_->result;
}

bool LiteralCompilation::failed() const {
    if (!job_->done.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(job_->lock);
    return !job_->result;
}

std::shared_ptr<const LiteralDatabase> LiteralCompilation::wait() {
    std::unique_lock guard(job_->lock);
    if (job_->phase == Job::Phase::waiting) {
        job_->phase = Job::Phase::running;
        // run takes the same lock, which isn't recursive, so it must be free here.
        guard.unlock();
        job_->run();
        guard.lock();
    }
    job_->finished.wait(guard, [&] { return job_->phase == Job::Phase::done; });
    return job_->result;
}

} // namespace orrindel
