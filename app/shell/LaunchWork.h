#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace orrindel {

// The application's launch work, started by whichever window is shown first and run once per
// process, in this fixed order. A step calls its `next` when it is done, at once or later (the
// reload reads the keyring in the background); the following step starts only then.
class LaunchWork {
  public:
    using Next = std::function<void()>;
    using Step = std::function<void(Next)>;

    struct Steps {
        Step refreshOnboardingSnapshot;
        Step reload;
        Step wireDelegate;
        Step runLaunchChecks;
        Step noteWhetherActive;
        Step updateArrivalPolling;
        Step startBackups;
        Step observeActivation;
        Step openWindow;
        Step drainPendingLinks;
    };

    // A step that is done when `work` returns.
    static Step now(std::function<void()> work);

    explicit LaunchWork(Steps steps);

    // Claims the launch: nothing when `claimed` is already set, else sets it and starts the steps.
    void run(bool& claimed);
    bool finished() const { return next_ == order_.size(); }

  private:
    void runFrom(std::size_t index);

    std::array<Step, 10> order_;
    std::size_t next_ = 0;
};

} // namespace orrindel
