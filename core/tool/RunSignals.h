#pragma once

#include <csignal>
#include <vector>

namespace orrindel {

// The signals a run watches. Each would end the tool by its default action and leave the command
// running without it, its run folder on disk; instead they are blocked in every thread, read
// from the run's queue and passed on to the command. Left out: the ones a fault raises (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), which can't be blocked usefully, SIGPIPE,
// which the run handles apart, and SIGXCPU and SIGXFSZ, which report limits of the tool itself.

// Always watched: the terminal's and the system's requests to end.
inline constexpr int endSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Watched unless ignored when the run begins; an ignored one stays ignored, for the tool and, as
// it inherits the disposition, for the command.
inline std::vector<int> otherEndingSignals() {
    std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

// A signal read from a run's queue. `sentByProcess`: another process (or the tool itself) sent it
// with kill, sigqueue or tgkill, rather than the kernel, which sends the terminal's Ctrl-C and
// Ctrl-\ to the whole foreground process group at once.
struct ReceivedSignal {
    int number = 0;
    bool sentByProcess = false;
    friend bool operator==(const ReceivedSignal&, const ReceivedSignal&) = default;
};

inline bool isSentByProcess(int signalCode) {
    return signalCode == SI_USER || signalCode == SI_QUEUE || signalCode == SI_TKILL;
}

// All of them, for blocking before any thread starts.
inline sigset_t runSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endSignals)
        sigaddset(&set, signal);
    for (int signal : otherEndingSignals())
        sigaddset(&set, signal);
    return set;
}

} // namespace orrindel
