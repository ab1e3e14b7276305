/*
 * Keeps a timed unlocked window that opens when the owner authenticates. Inside it authenticate
 * answers at once, otherwise it asks through evaluate_; both successes go through refresh, which
 * moves the deadline and replaces the wake-up that will call lock.
 */
#include "app/model/Unlocker.h"

#include <QPointer>

namespace orrindel {

Unlocker::Unlocker(Evaluate evaluate, std::shared_ptr<AppClock> clock,
                   std::shared_ptr<Scheduler> deadlines, QObject* parent)
    : QObject(parent), evaluate_(std::move(evaluate)), clock_(std::move(clock)),
      deadlines_(std::move(deadlines)) {}

Unlocker::~Unlocker() = default;

bool Unlocker::isUnlocked() const {
    return unlockedUntil_ && *unlockedUntil_ > clock_->bootTime();
}

void Unlocker::authenticate(const std::string& reason, std::function<void(bool)> done) {
    if (isUnlocked()) {
        refresh();
        done(true);
        return;
    }
    if (!evaluate_) {
        done(false);
        return;
    }
    // Remembered before asking, so the answer can be matched against later locks: 4 here and 5 on
    // return means refused.
    const int generation = lockGeneration_;
    // The QPointer turns null when this object is destroyed, so a late answer is refused without
    // touching it.
    evaluate_(reason, [self = QPointer<Unlocker>(this), generation,
                       done = std::move(done)](bool authenticated) {
        if (!self || !authenticated) {
            done(false);
            return;
        }
        // A lock chosen while the owner was being asked wins.
        if (self->lockGeneration_ != generation) {
            done(false);
            return;
        }
        self->refresh();
        done(true);
    });
}

void Unlocker::lock() {
    idleTask_.reset();
    unlockedUntil_.reset();
    ++lockGeneration_;
    emit lockGenerationChanged(lockGeneration_);
}

void Unlocker::refresh() {
    const double deadline = clock_->bootTime() + idleTimeout;
    unlockedUntil_ = deadline;
    // The task belongs to this object, so it cannot outlive it.
    idleTask_ = deadlines_->after(idleTimeout, [this, deadline] {
        // Locks only while the window still ends at the deadline this wake-up was made for.
        if (unlockedUntil_ == deadline)
            lock();
    });
}

} // namespace orrindel
