#pragma once

#include "core/tool/RunSignals.h"

#include <csignal>
#include <mutex>
#include <optional>
#include <vector>

namespace orrindel {

// The one lock that makes a run own the process's signal state.
std::mutex& runLock();

// For the length of a run, the signals of RunSignals.h (SIGINT, SIGQUIT, SIGTERM, SIGHUP and the
// other ending ones that weren't ignored) are blocked and read from a signalfd on an epoll queue
// instead of acting on the tool; SIGTSTP is at its default. The child's exit and, in a captured
// run, its pipes are added to the same queue.
class SignalCapture {
  public:
    // Throws KeltoError "can't watch signals: …" (status 1), leaving nothing changed.
    SignalCapture();
    ~SignalCapture();
    SignalCapture(const SignalCapture&) = delete;
    SignalCapture& operator=(const SignalCapture&) = delete;

    // The signals this run reads from its queue.
    const sigset_t& watched() const { return watched_; }

    int queue() const { return queue_; }
    int signalDescriptor() const { return signalFd_; }

    // The first queued signal, without waiting.
    std::optional<ReceivedSignal> pendingSignal();

    // Drains what is pending, then puts back the signal mask and the dispositions. Once only;
    // the destructor calls it when the run did not.
    void restore();

  private:
    int queue_ = -1;
    int signalFd_ = -1;
    sigset_t watched_{};
    sigset_t previousMask_{};
    std::vector<std::pair<int, struct sigaction>> previous_;
    bool restored_ = false;
};

} // namespace orrindel
