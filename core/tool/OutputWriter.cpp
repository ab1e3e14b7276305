/*
 * Drains a queue of strings into a descriptor on a detached thread, so that enqueue never waits
 * for the destination. lock_ guards the queue, its counters and its flags, but is released around
 * the system calls on that descriptor; meanwhile other threads may add chunks but not remove them.
 * finishInput lets the queue run empty before the thread ends, abandon drops it, and a write error
 * ends the thread by itself. Each way sets exited_ and wakes the loop, unless the wake descriptor
 * was detached.
 */
#include "core/tool/OutputWriter.h"

#include "core/tool/OutputGate.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace orrindel {

// The thread's lambda holds its own shared_ptr, so the object outlives a caller that lets go while
// a write is stuck. Nothing joins the thread: exited_ is the sign that it is done.
std::shared_ptr<OutputWriter> OutputWriter::start(int fd, int wakeFd) {
    auto writer = std::make_shared<OutputWriter>(fd, wakeFd);
    std::thread([writer] { writer->body(); }).detach();
    return writer;
}

OutputWriter::OutputWriter(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

// Called with lock_ held, so once detachWake or a failed abandon has set -1, no later write
// reaches that descriptor.
void OutputWriter::wake() {
    if (wakeFd_ < 0)
        return;
    std::uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

void OutputWriter::body() {
    // The capture blocks the interrupting signal on its own thread; here it interrupts a stuck
    // write.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, interruptSignal);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);

    std::unique_lock guard(lock_);
    thread_ = pthread_self();
    while (true) {
        if (chunks_.empty()) {
            if (inputDone_ || cancelled_)
                break;
            ++waiting_;
            condition_.wait(guard);
            --waiting_;
            continue;
        }
        if (cancelled_)
            break;
        // Several queued chunks go out in one call.
        std::array<iovec, 16> pieces{};
        std::size_t count = 0;
        for (auto it = chunks_.begin(); it != chunks_.end() && count < pieces.size(); ++it) {
            std::size_t skip = count == 0 ? offset_ : 0;
            pieces[count++] = iovec{const_cast<char*>(it->data()) + skip, it->size() - skip};
        }
        // The pieces stay valid without the lock: push_back on a deque doesn't move its elements,
        // and only this thread removes any.
        guard.unlock();
        ssize_t written = writev(fd_, pieces.data(), static_cast<int>(count));
        int error = errno;
        std::optional<Failure> failure;
        bool again = false;
        // No empty chunk is ever queued, so zero means no progress; ending here keeps the loop
        // from spinning.
        if (written == 0) {
            failure = Failure::other;
        } else if (written < 0) {
            if (error == EINTR) {
                again = true;
            } else if (error == EPIPE) {
                failure = Failure::brokenPipe;
            } else if (error == EAGAIN || error == EWOULDBLOCK) {
                pollfd p{.fd = fd_, .events = POLLOUT, .revents = 0};
                poll(&p, 1, -1);
                again = true;
            } else {
                failure = Failure::other;
            }
        }
        guard.lock();
        // Must come before the arithmetic: abandon has already set pending_ to 0, and subtracting
        // n would wrap it around.
        if (cancelled_)
            break;
        if (failure) {
            failure_ = failure;
            chunks_.clear();
            offset_ = 0;
            pending_ = 0;
            break;
        }
        if (again)
            continue;
        auto n = static_cast<std::size_t>(written);
        pending_ -= n;
        // A call can end inside any chunk. With offset_ 4 in a 10-byte chunk, a 20-byte one behind
        // it and 11 bytes written, 6 finish the first and the other 5 become the second's offset_.
        while (n > 0) {
            std::size_t left = chunks_.front().size() - offset_;
            if (n < left) {
                offset_ += n;
                break;
            }
            n -= left;
            // Kept for the loop: never more than it had in flight at once, which its pause at
            // 4 MiB bounds.
            chunks_.front().clear();
            spares_.push_back(std::move(chunks_.front()));
            chunks_.pop_front();
            offset_ = 0;
        }
        if (pending_ == 0 || (pending_ < halfMark && wakeBelowHalf_)) {
            wakeBelowHalf_ = false;
            wake();
        }
    }
    if (cancelled_) {
        chunks_.clear();
        offset_ = 0;
    }
    exited_ = true;
    wake();
    condition_.notify_all();
}

std::size_t OutputWriter::enqueue(std::string chunk) {
    bool wakeThread = false;
    std::size_t held = 0;
    {
        std::lock_guard guard(lock_);
        if (!chunk.empty() && !failure_ && !cancelled_ && !inputDone_ && !exited_) {
            pending_ += chunk.size();
            chunks_.push_back(std::move(chunk));
            wakeThread = waiting_ > 0;
        }
        held = pending_;
        heldAtMost_.store(held, std::memory_order_relaxed);
    }
    // Signalled after the lock is released, so that the woken thread does not at once block on
    // the lock the loop still holds.
    if (wakeThread)
        condition_.notify_all();
    return held;
}

bool OutputWriter::abandon(double grace) {
    std::unique_lock guard(lock_);
    if (givenUp_)
        return false;
    double until = monotonicSeconds() + grace;
    // The thread may be writing from the queued chunks: it drops them itself.
    cancelled_ = true;
    pending_ = 0;
    condition_.notify_all();
    if (exited_)
        return true;
    while (monotonicSeconds() < until) {
        // Repeated about every 5 ms, as a signal that lands just before the thread enters its
        // system call interrupts nothing. exited_ is still false under the lock here, so the
        // thread id is valid.
        if (thread_)
            pthread_kill(*thread_, interruptSignal);
        condition_.wait_for(guard, std::chrono::milliseconds(5));
        if (exited_)
            return true;
    }
    if (exited_)
        return true;
    wakeFd_ = -1;
    givenUp_ = true;
    return false;
}

std::string OutputWriter::spareBuffer() {
    std::lock_guard guard(lock_);
    if (spares_.empty())
        return {};
    std::string spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

OutputWriter::Status OutputWriter::status() {
    std::lock_guard guard(lock_);
    heldAtMost_.store(pending_, std::memory_order_relaxed);
    return Status{pending_, failure_, exited_};
}

void OutputWriter::finishInput() {
    std::lock_guard guard(lock_);
    inputDone_ = true;
    condition_.notify_all();
}

bool OutputWriter::requestWakeBelowHalf() {
    std::lock_guard guard(lock_);
    // Test and request share one lock, so a drop below the mark can't slip between them. At
    // exactly 2097152 bytes the request still stands.
    if (pending_ < halfMark || failure_ || exited_)
        return false;
    wakeBelowHalf_ = true;
    return true;
}

void OutputWriter::detachWake() {
    std::lock_guard guard(lock_);
    wakeFd_ = -1;
}

// True for an empty list. exited_ is never reset, so asking the writers one after another still
// gives an answer that holds for all.
bool allExited(const std::vector<std::shared_ptr<OutputWriter>>& writers) {
    for (const auto& writer : writers)
        if (!writer->status().exited)
            return false;
    return true;
}

} // namespace orrindel
