#pragma once

// Hand-driven stand-ins for the services the application model is given: clocks that move only
// when a test moves them, a scheduler that fires only when a test advances it, an
// authenticator whose answer a test gives, a clipboard other "programs" can write to, and
// recorders for undo registrations and announcements.

#include "app/model/Announcer.h"
#include "app/model/AppClock.h"
#include "app/model/Authenticator.h"
#include "app/model/Clipboard.h"
#include "app/model/Panels.h"
#include "app/model/Scheduler.h"
#include "app/model/UndoRegistrar.h"
#include "tests/app/support/WakeQueue.h"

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

// Wake-ups that fire only when the test advances this scheduler's own monotonic time.
class ManualScheduler : public Scheduler {
  public:
    // Advancing also moves the given clock, when there is one.
    explicit ManualScheduler(FakeClock* clock = nullptr) : clock_(clock) {}

    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        return queue_.add(elapsed_ + std::max(seconds, 0.0), std::move(fire));
    }

    // Seconds this scheduler has been advanced.
    double elapsed() const { return elapsed_; }

    void advance(double seconds) {
        const double until = elapsed_ + seconds;
        queue_.fireUntil(until, [this](double due) { moveTo(due); });
        moveTo(until);
    }

    int pending() const { return queue_.pending(); }

  private:
    void moveTo(double time) {
        if (time <= elapsed_)
            return;
        if (clock_)
            clock_->advance(time - elapsed_);
        elapsed_ = time;
    }

    FakeClock* clock_;
    WakeQueue queue_;
    double elapsed_ = 0;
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

// Panels a test scripts: each request is recorded; it is answered at once with the next queued
// answer, or, with `holdAnswers` or no answer queued, kept until `finish`.
class ScriptedPanels : public Panels {
  public:
    std::vector<PanelRequest> requests;
    std::vector<std::optional<std::filesystem::path>> answers;
    bool holdAnswers = false;

    void run(const PanelRequest& request, Done done) override {
        requests.push_back(request);
        if (holdAnswers || answers.empty()) {
            waiting_.push_back(std::move(done));
            return;
        }
        auto answer = answers.front();
        answers.erase(answers.begin());
        done(answer);
    }
    int waiting() const { return static_cast<int>(waiting_.size()); }
    void finish(std::optional<std::filesystem::path> chosen) {
        auto done = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        done(std::move(chosen));
    }

  private:
    std::vector<Done> waiting_;
};

} // namespace orrindel::fakes
