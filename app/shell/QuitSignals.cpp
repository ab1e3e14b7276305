/*
 * Turns quit signals into a callback on the event loop, and ends the process when the loop doesn't
 * respond. The handler noteSignal counts the signal and writes a byte to two pipes: one wakes
 * drain through a socket notifier, the other wakes the watch thread. drain stores the count it has
 * seen in taken_; watch reads the count, waits out the grace period and compares the two. The
 * pipes have to exist before the handlers are installed, and the handlers have to go before the
 * pipes close.
 */
#include "app/shell/QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orrindel {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but globals: the write ends of the pipes, and what it
// noted.
volatile sig_atomic_t signalPipe = -1;
volatile sig_atomic_t watchPipe = -1;
std::atomic<std::uint64_t> signalsNoted{0};
std::atomic<int> lastSignal{SIGTERM};
// A handler can interrupt a thread anywhere, so an atomic that hid a lock could deadlock in it.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

void noteSignal(int number) {
    // The writes below may change errno, which the interrupted code may be about to read.
    int saved = errno;
    // The number and the count go before the bytes, so that whoever a byte wakes finds both
    // updated.
    lastSignal.store(number);
    signalsNoted.fetch_add(1);
    char byte = 1;
    if (signalPipe >= 0)
        (void)!::write(signalPipe, &byte, 1);
    if (watchPipe >= 0)
        (void)!::write(watchPipe, &byte, 1);
    errno = saved;
}

sigset_t quitSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : quitSignals)
        sigaddset(&set, number);
    return set;
}

// Ends the process by the signal itself, so that its parent sees a death by signal. Unblocking is
// needed because watch blocks the quit signals on its own thread. The exit code is only a
// fallback: 143 for SIGTERM, which is 15.
[[noreturn]] void endAsSignal(int number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

// Empties the non-blocking `fd`; true when it held anything.
bool readAll(int fd) {
    char buffer[64];
    bool any = false;
    while (::read(fd, buffer, sizeof buffer) > 0)
        any = true;
    return any;
}

// Waits until `fd` can be read, or `timeout` has passed (none: no end); true when it can.
bool readable(int fd, std::optional<std::chrono::milliseconds> timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    for (;;) {
        int wait = -1;
        // Worked out anew on each round, so an interrupted poll waits only for the rest: 5000 ms
        // interrupted after 2000 leaves 3000.
        if (timeout) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            // Rounded up: the wait never ends before the deadline.
            wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, wait);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

// taken_ starts at the global count, which an earlier instance may have raised, so that old
// signals don't pass for untaken ones.
QuitSignals::QuitSignals(std::function<void()> quit, StuckQuit stuck, QObject* parent)
    : QObject(parent), quit_(std::move(quit)), stuck_(std::move(stuck)),
      taken_(signalsNoted.load()) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    signalPipe = writeEnd_.get();
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        watchReadEnd_.reset(ends[0]);
        watchWriteEnd_.reset(ends[1]);
        stopWatch_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    if (watchReadEnd_ && stopWatch_) {
        watchPipe = watchWriteEnd_.get();
        watch_ = std::thread([this] { watch(); });
    }
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(quitSignals[i], nullptr, &previous_[i]);
        // A signal the starter chose to ignore (nohup, a background job) stays ignored.
        if (previous_[i].sa_handler != SIG_IGN)
            ::sigaction(quitSignals[i], &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!readEnd_)
        return;
    // The old handlers come back first, so that no new signal reaches for the pipes. The watch is
    // then stopped and joined before the members it uses are destroyed.
    for (int i = 0; i < 3; ++i)
        ::sigaction(quitSignals[i], &previous_[i], nullptr);
    signalPipe = -1;
    watchPipe = -1;
    if (watch_.joinable()) {
        const std::uint64_t stop = 1;
        (void)!::write(stopWatch_.get(), &stop, sizeof stop);
        watch_.join();
    }
}

void QuitSignals::drain() {
    const bool any = readAll(readEnd_.get());
    // Every signal noted so far has reached the event loop.
    taken_.store(signalsNoted.load());
    if (any && quit_)
        quit_();
}

void QuitSignals::watch() {
    // The handler runs on the other threads; this one only learns of the signal through the pipe.
    const sigset_t blocked = quitSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    for (;;) {
        pollfd watched[2] = {{watchReadEnd_.get(), POLLIN, 0}, {stopWatch_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents)
            return;
        // Emptied before the count is read: a signal that comes after the count leaves its byte in
        // the pipe and gets a round of its own.
        readAll(watchReadEnd_.get());
        const std::uint64_t noted = signalsNoted.load();
        if (readable(stopWatch_.get(), stuck_.grace))
            return;
        // If two signals were noted, a taken_ of 2 or more means that drain has run since and the
        // loop is alive; a taken_ of 0 means it is stuck.
        if (taken_.load() >= noted)
            continue;
        if (stuck_.lastWords)
            stuck_.lastWords();
        if (stuck_.end)
            stuck_.end(lastSignal.load());
        else
            endAsSignal(lastSignal.load());
        return;
    }
}

} // namespace orrindel
