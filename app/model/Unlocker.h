#pragma once

// Qt's headers first: moc can't parse the standard library's concepts on their own.
#include <QObject>

#include "app/model/AppClock.h"
#include "app/model/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orrindel {

// The gate in front of every reveal and copy of a secret value. A successful authentication
// opens an unlocked window of `idleTimeout` seconds in which further requests pass without
// asking; every success starts the window again. Lock ends it at once, also while an
// authentication is under way: that authentication then counts as refused. Deadlines are on
// the boot-time clock, so a computer that slept past the window is locked when it wakes.
// Main thread only.
class Unlocker : public QObject {
    Q_OBJECT

  public:
    // Asks the device owner; calls done once, on the main thread, with true when they
    // authenticated.
    using Evaluate = std::function<void(const std::string& reason, std::function<void(bool)> done)>;

    static constexpr double idleTimeout = 300;

    // `deadlines` wakes on the boot-time clock that `clock` reads.
    Unlocker(Evaluate evaluate, std::shared_ptr<AppClock> clock,
             std::shared_ptr<Scheduler> deadlines, QObject* parent = nullptr);
    ~Unlocker() override;

    // Raised by one on every lock; views that show revealed values hide them when it moves.
    int lockGeneration() const { return lockGeneration_; }
    // The end of the unlocked window in boot-time seconds; empty when locked.
    const std::optional<double>& unlockedUntil() const { return unlockedUntil_; }
    // The window is open now (a passed deadline counts as locked even before its task ran).
    bool isUnlocked() const;

    void setEvaluate(Evaluate evaluate) { evaluate_ = std::move(evaluate); }

    // Calls done with true when the caller may go ahead. `reason` names the action and the
    // secret ("copy API_KEY"). Within the unlocked window it answers at once; otherwise the
    // owner is asked. done may run before this returns.
    void authenticate(const std::string& reason, std::function<void(bool)> done);
    // Ends the unlocked window; raises lockGeneration also when already locked.
    void lock();

  signals:
    void lockGenerationChanged(int generation);

  private:
    void refresh();

    Evaluate evaluate_;
    std::shared_ptr<AppClock> clock_;
    std::shared_ptr<Scheduler> deadlines_;
    int lockGeneration_ = 0;
    std::optional<double> unlockedUntil_;
    std::unique_ptr<ScheduledWake> idleTask_;
};

} // namespace orrindel
