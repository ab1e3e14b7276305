#pragma once

#include <functional>
#include <memory>

namespace orrindel {

// What the application model tells the backup controller: the store changed.
class ChangeRecorder {
  public:
    virtual ~ChangeRecorder() = default;
    virtual void noteChange() = 0;
};

// What the backup controller asks of the application model: whether changes are paused.
class ChangePause {
  public:
    virtual ~ChangePause() = default;
    // This computer waits for the secrets of another computer.
    virtual bool awaitingSync() const = 0;
    // Setup has not yet chosen between first and additional computer.
    virtual bool setupChoicePending() const = 0;
};

// The question the controller asks before a key change, for a model held weakly: true once
// the model is gone or while its changes are paused.
std::function<bool()> refusesKeyChangesOf(std::weak_ptr<const ChangePause> model);

} // namespace orrindel
