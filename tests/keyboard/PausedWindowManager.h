#pragma once

#include <sys/types.h>

namespace orrindel::testing {

// The display's window manager stopped, as one too busy to answer: whatever the application asks
// of it meanwhile (to map a window, frame it, move or resize it) waits until it goes on, and then
// comes in the order asked. It goes on when the object goes or `resume` is called, and also when
// the test program ends any other way: a helper process waits on a pipe to the program and lets it
// go on as the pipe closes.
class PausedWindowManager {
  public:
    PausedWindowManager();
    ~PausedWindowManager();
    PausedWindowManager(const PausedWindowManager&) = delete;
    PausedWindowManager& operator=(const PausedWindowManager&) = delete;

    // Whether the window manager was found and has stopped.
    bool paused() const { return paused_; }
    // Lets it go on, as it would once less busy.
    void resume();

  private:
    pid_t manager_ = 0;
    pid_t helper_ = 0;
    int pipe_ = -1;
    bool paused_ = false;
};

} // namespace orrindel::testing
