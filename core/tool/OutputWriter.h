#pragma once

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace orrindel {

// A thread of its own that writes one destination's share of a captured run's output, so that
// the capture loop never blocks on a slow or stuck destination. It wakes the loop through an
// eventfd when it has drained, when it has dropped below half after the loop asked for it, and
// when it ends.
class OutputWriter {
  public:
    enum class Failure { brokenPipe, other };

    static constexpr std::size_t halfMark = 2097152;
    // Interrupts a write that is stuck. SIGURG, whose default is to be ignored, so that one sent
    // to the tool from outside means nothing lost: every signal that ends a process by default is
    // the command's, and the run passes it on.
    static constexpr int interruptSignal = SIGURG;

    struct Status {
        std::size_t pending = 0;
        std::optional<Failure> failure;
        bool exited = false;
    };

    // Starts the thread at once. `wakeFd` is an eventfd (or -1).
    static std::shared_ptr<OutputWriter> start(int fd, int wakeFd);

    OutputWriter(int fd, int wakeFd);
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Queues a chunk unless the writer has ended; returns what it still holds.
    std::size_t enqueue(std::string chunk);
    // Cancels the writer and waits at most `grace` seconds for its thread to end: true when it
    // ended, false when it was given up (its thread may still sit in a system call).
    bool abandon(double grace);

    Status status();
    // An empty string with the room of a chunk already written out, when there is one: the loop
    // fills it next instead of allocating and touching new memory for every chunk.
    std::string spareBuffer();
    // What the writer held when the loop last looked (through `enqueue` or `status`). Only the
    // loop adds to the queue, so this is never less than what it holds now: a loop that finds it
    // below a mark knows without taking the lock that the writer is below it too.
    std::size_t heldAtMost() const { return heldAtMost_.load(std::memory_order_relaxed); }
    void finishInput();
    // Asks to be woken below half, when the writer still holds at least half and is running.
    bool requestWakeBelowHalf();
    void detachWake();
    int fd() const { return fd_; }

  private:
    void body();
    void wake();

    const int fd_;
    std::mutex lock_;
    std::condition_variable condition_;
    std::deque<std::string> chunks_;
    std::vector<std::string> spares_;
    std::size_t offset_ = 0;
    std::size_t pending_ = 0;
    bool inputDone_ = false;
    bool cancelled_ = false;
    bool exited_ = false;
    std::optional<pthread_t> thread_;
    std::optional<Failure> failure_;
    bool wakeBelowHalf_ = false;
    bool givenUp_ = false;
    int waiting_ = 0;
    int wakeFd_;
    std::atomic<std::size_t> heldAtMost_ = 0;
};

bool allExited(const std::vector<std::shared_ptr<OutputWriter>>& writers);

} // namespace orrindel
