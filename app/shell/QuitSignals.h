#pragma once

#include "core/platform/UniqueFd.h"

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace orrindel {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal that started us) into a
// call on the event loop's thread, so that the application ends through its own quit path: the
// hand-off socket removed, our clipboard value cleared. A signal ignored at start stays ignored.
// One per process; the previous handlers come back when it ends.
class QuitSignals : public QObject {
    Q_OBJECT

  public:
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    void drain();

    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
};

} // namespace orrindel
