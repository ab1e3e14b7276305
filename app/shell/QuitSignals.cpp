#include "app/shell/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orrindel {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but a global: the write end of the pipe.
volatile sig_atomic_t signalPipe = -1;

void noteSignal(int) {
    int saved = errno;
    char byte = 1;
    if (signalPipe >= 0)
        (void)!::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    signalPipe = writeEnd_.get();
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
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
    for (int i = 0; i < 3; ++i)
        ::sigaction(quitSignals[i], &previous_[i], nullptr);
    signalPipe = -1;
}

void QuitSignals::drain() {
    char buffer[64];
    bool any = false;
    while (::read(readEnd_.get(), buffer, sizeof buffer) > 0)
        any = true;
    if (any && quit_)
        quit_();
}

} // namespace orrindel
