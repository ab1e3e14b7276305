#pragma once

// Hand-driven stand-ins for the services the application model is given: clocks that move only
// when a test moves them, a scheduler that fires only when a test advances it, an
// authenticator whose answer a test gives, a clipboard other "programs" can write to, and
// recorders for undo registrations and announcements.

#include "app/model/Announcer.h"
#include "app/model/AppClock.h"
#include "app/model/Authenticator.h"
#include "app/model/Clipboard.h"
#include "app/model/Scheduler.h"
#include "app/model/UndoRegistrar.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::fakes {

// Wall time and boot time. Advancing this clock alone is time spent asleep: the monotonic
// timers of a ManualScheduler stand still; advancing the scheduler moves this clock too.
class FakeClock : public AppClock {
  public:
    explicit FakeClock(Date start = Date{800'000'000}, double boot = 1000)
        : now_(start), boot_(boot) {}

    Date now() const override { return now_; }
    double bootTime() const override { return boot_; }

    void advance(double seconds) {
        now_.sinceReferenceDate += seconds;
        boot_ += seconds;
    }
    void setNow(Date date) { now_ = date; }

  private:
    Date now_;
    double boot_;
};

// Wake-ups that fire only when the test advances this scheduler's own monotonic time. Each
// wake-up fires at its due time, in order; a wake-up may schedule or cancel others, also itself.
class ManualScheduler : public Scheduler {
  public:
    // Advancing also moves the given clock, when there is one.
    explicit ManualScheduler(FakeClock* clock = nullptr) : clock_(clock) {}

    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        auto alive = std::make_shared<bool>(true);
        entries_.push_back({elapsed_ + std::max(seconds, 0.0), next_++, std::move(fire), alive});
        return std::make_unique<Handle>(alive);
    }

    // Seconds this scheduler has been advanced.
    double elapsed() const { return elapsed_; }

    void advance(double seconds) {
        const double until = elapsed_ + seconds;
        for (;;) {
            std::erase_if(entries_, [](const Entry& e) { return !*e.alive; });
            auto due = std::min_element(
                entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (due == entries_.end() || due->due > until)
                break;
            Entry entry = std::move(*due);
            entries_.erase(due);
            moveTo(entry.due);
            *entry.alive = false;
            entry.fire();
        }
        moveTo(until);
    }

    int pending() const {
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [](const Entry& e) { return *e.alive; }));
    }

  private:
    struct Entry {
        double due;
        long order;
        std::function<void()> fire;
        std::shared_ptr<bool> alive;
    };
    class Handle : public ScheduledWake {
      public:
        explicit Handle(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        ~Handle() override { *alive_ = false; }

      private:
        std::shared_ptr<bool> alive_;
    };

    void moveTo(double time) {
        if (time <= elapsed_)
            return;
        if (clock_)
            clock_->advance(time - elapsed_);
        elapsed_ = time;
    }

    FakeClock* clock_;
    std::vector<Entry> entries_;
    double elapsed_ = 0;
    long next_ = 0;
};

// Answers with `answer` at once, or, with `holdAnswers`, keeps requests until `finish`.
class FakeAuthenticator : public Authenticator {
  public:
    bool answer = true;
    bool holdAnswers = false;
    std::vector<std::string> reasons;

    void authenticate(const std::string& reason, std::function<void(bool)> done) override {
        reasons.push_back(reason);
        if (holdAnswers) {
            waiting_.push_back(std::move(done));
            return;
        }
        done(answer);
    }
    int waiting() const { return static_cast<int>(waiting_.size()); }
    // Answers the oldest waiting request.
    void finish(bool granted) {
        auto done = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        done(granted);
    }

  private:
    std::vector<std::function<void(bool)>> waiting_;
};

class FakeClipboard : public Clipboard {
  public:
    std::uint64_t setText(const QString& text, bool concealed) override {
        text_ = text;
        concealed_ = concealed;
        return ++generation_;
    }
    std::optional<QString> text() const override { return text_; }
    std::uint64_t generation() const override { return generation_; }
    void clear() override {
        text_.reset();
        concealed_ = false;
        ++generation_;
    }

    bool concealed() const { return concealed_; }
    // Another program puts its own text on the clipboard.
    void copyFromOtherProgram(const QString& text) {
        text_ = text;
        concealed_ = false;
        ++generation_;
    }

  private:
    std::optional<QString> text_;
    bool concealed_ = false;
    std::uint64_t generation_ = 0;
};

class RecordingUndoRegistrar : public UndoRegistrar {
  public:
    struct Action {
        std::string name;
        std::function<void()> undo;
    };
    std::vector<Action> actions;
    int removals = 0;

    void removeAllActions() override {
        actions.clear();
        ++removals;
    }
    void registerUndo(const std::string& actionName, std::function<void()> undo) override {
        actions.push_back({actionName, std::move(undo)});
    }
    // Runs the newest action, as Edit > Undo would.
    void undoLast() {
        auto action = std::move(actions.back());
        actions.pop_back();
        action.undo();
    }
};

class RecordingAnnouncer : public Announcer {
  public:
    std::vector<std::string> announcements;
    void announce(const std::string& text) override { announcements.push_back(text); }
};

} // namespace orrindel::fakes
