#pragma once

#include "core/platform/UniqueFd.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <thread>

class QSocketNotifier;

namespace orrindel {

// What becomes of a quit signal that the event loop doesn't take in time (its thread is stuck).
struct StuckQuit {
    // The event loop takes a signal within milliseconds whenever it runs at all; five seconds
    // leave room for a long step of its own on a loaded machine, and still end a stuck
    // application well before a session that is logging out gives up on it.
    static constexpr std::chrono::milliseconds kGrace{5000};

    std::chrono::milliseconds grace = kGrace;
    // Gives up, from a thread of its own, what must not outlive the process though its own quit
    // path never runs (our value on the clipboard).
    std::function<void()> lastWords;
    // Ends the process as `signal` would have; tests put a stand-in here.
    std::function<void(int signal)> end;
};

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal that started us) into a
// call on the event loop's thread, so that the application ends through its own quit path: the
// hand-off socket removed, our clipboard value cleared. A signal ignored at start stays ignored.
// An event loop that doesn't take the signal within a grace period never will (the main thread
// is stuck): the process then ends on a thread of its own, as the signal would have ended it.
// One per process; the previous handlers come back when it ends.
class QuitSignals : public QObject {
    Q_OBJECT

  public:
    explicit QuitSignals(std::function<void()> quit, StuckQuit stuck = {},
                         QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    void drain();
    void watch();

    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    // Wakes the watch when a signal comes, and when it is to stop.
    UniqueFd watchReadEnd_;
    UniqueFd watchWriteEnd_;
    UniqueFd stopWatch_;
    std::function<void()> quit_;
    StuckQuit stuck_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    // How many of the signals noted the event loop has taken.
    std::atomic<std::uint64_t> taken_;
    std::thread watch_;
};

} // namespace orrindel
