#include "core/tool/SignalCapture.h"

#include "core/tool/KeltoError.h"
#include "core/tool/RunSignals.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace orrindel {

std::mutex& runLock() {
    static std::mutex lock;
    return lock;
}

namespace {

KeltoError watchError(int error) {
    return KeltoError("can't watch signals: " + std::string(std::strerror(error)), 1);
}

bool ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN &&
           (current.sa_flags & SA_SIGINFO) == 0;
}

} // namespace

SignalCapture::SignalCapture() {
    std::vector<int> watched(std::begin(endSignals), std::end(endSignals));
    for (int signal : otherEndingSignals())
        if (!ignored(signal))
            watched.push_back(signal);
    sigset_t& set = watched_;
    sigemptyset(&set);
    for (int signal : watched)
        sigaddset(&set, signal);
    int error = pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    if (error != 0)
        throw watchError(error);
    signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    queue_ = signalFd_ < 0 ? -1 : epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{.events = EPOLLIN, .data = {.fd = signalFd_}};
    if (signalFd_ < 0 || queue_ < 0 || epoll_ctl(queue_, EPOLL_CTL_ADD, signalFd_, &event) != 0) {
        error = errno;
        if (queue_ >= 0)
            close(queue_);
        if (signalFd_ >= 0)
            close(signalFd_);
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        restored_ = true;
        throw watchError(error);
    }
    // A signal whose disposition is "ignore" is dropped even while blocked, so the watched ones
    // are put at their default (harmless while blocked) and SIGTSTP too, as the child gets it.
    watched.push_back(SIGTSTP);
    for (int signal : watched) {
        struct sigaction action {
        }, old{};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &old);
        previous_.emplace_back(signal, old);
    }
}

SignalCapture::~SignalCapture() {
    restore();
}

std::optional<ReceivedSignal> SignalCapture::pendingSignal() {
    signalfd_siginfo info{};
    ssize_t n = read(signalFd_, &info, sizeof info);
    if (n != static_cast<ssize_t>(sizeof info))
        return std::nullopt;
    return ReceivedSignal{.number = static_cast<int>(info.ssi_signo),
                          .sentByProcess = isSentByProcess(info.ssi_code)};
}

void SignalCapture::restore() {
    if (restored_)
        return;
    restored_ = true;
    while (pendingSignal()) {
    }
    // Dispositions first, while the signals are still blocked, so that one arriving now meets
    // the disposition from before the run rather than the default.
    for (const auto& [signal, action] : previous_)
        sigaction(signal, &action, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    close(queue_);
    close(signalFd_);
}

} // namespace orrindel
