#pragma once

#include "core/platform/UniqueFd.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

// One program started from an argument vector with exactly the given environment: standard
// input and standard error on the null device, standard output into a pipe that this reads, no
// signals blocked and default handlers. It runs in a session of its own, so it has no
// controlling terminal to take over and its process group holds everything it starts.
// Before this goes away a child that has not ended is killed with its whole group, and reaped.
class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // With `output`, standard output goes into that descriptor instead of the pipe, and there
    // is nothing to read here.
    ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, int output = -1);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // False when the program could not be started.
    bool started() const { return pid_ > 0; }

    // Reads the output while waiting for the child to end; true once it has ended and been
    // reaped, false when the deadline passed first.
    bool waitForExit(Clock::time_point deadline);
    // Reads the output until the pipe closes; false when the deadline passed first.
    bool readToEnd(Clock::time_point deadline);
    // Takes what the pipe holds now, without waiting.
    void readAvailable();
    // Asks the group to terminate and waits up to `grace` for the child; then kills what is left
    // of the group and, if the child is still there, waits up to `grace` more.
    void stop(std::chrono::milliseconds grace);
    // Kills whatever is left of the group, which ends every holder of the output pipe.
    void killGroup() const;

    const std::string& output() const { return output_; }
    // The exit status, or the number of the signal that ended it. Nothing while it runs, and when
    // it was reaped elsewhere (SIGCHLD ignored), so its status is unknown.
    std::optional<int> status() const { return status_; }

  private:
    bool reap();

    pid_t pid_ = -1;
    UniqueFd pidfd_;
    UniqueFd pipe_;
    bool reaped_ = false;
    std::optional<int> status_;
    std::string output_;
};

} // namespace orrindel
