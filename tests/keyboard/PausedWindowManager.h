#pragma once

#include "core/platform/UniqueFd.h"

#include <sys/types.h>

namespace orrindel::testing {

// The display's window manager stopped, as one too busy to answer: whatever the application asks
// of it meanwhile (to map a window, frame it, move or resize it) waits until it goes on, and then
// comes in the order asked. The display itself keeps answering the application: the window manager
// is never held while it has the display grabbed. It goes on when the object goes or `resume` is
// called, and also when the test program ends any other way, killed with every process it started
// included: a process of its own, outside the program's, waits on a pipe to the program and lets
// it go on as the pipe closes.
class PausedWindowManager {
  public:
    PausedWindowManager();
    ~PausedWindowManager();
    PausedWindowManager(const PausedWindowManager&) = delete;
    PausedWindowManager& operator=(const PausedWindowManager&) = delete;

    // Whether the window manager was found and has stopped.
    bool paused() const { return paused_; }
    // Lets it go on, as it would once less busy; once it returns, nothing this object started
    // stops or continues the window manager any more.
    void resume();

  private:
    bool startGuard();
    bool stopOutsideAGrab();

    pid_t manager_ = 0;
    // The guard's ends: it lets the window manager go on once `release_` closes, and `released_`
    // reads the end of the file when it has.
    UniqueFd release_;
    UniqueFd released_;
    bool paused_ = false;
};

// The display's window manager process, as openbox gives it on the root window; 0 when none says.
pid_t windowManagerProcess();

// Whether the process is stopped (by a signal) now.
bool isStopped(pid_t process);

} // namespace orrindel::testing
