/*
 * Gives code that looks up a shell's path a runner that records its call and returns a fixed
 * answer, without starting a process. A test that calls hold() first keeps the runner blocked
 * until release().
 */
#pragma once

#include "core/files/ShellPath.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::testing {

// A login shell that answers what the test says, optionally only once the test releases it.
class ScriptedShell {
  public:
    explicit ScriptedShell(std::optional<std::string> output) : output_(std::move(output)) {}
    ~ScriptedShell() { release(); }

    // The runner keeps a pointer to this object, so the object must outlive it.
    ShellPath::Runner runner() {
        return [this](const std::string& executable, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>&) {
            calls.fetch_add(1);
            {
                std::lock_guard guard(lock_);
                lastExecutable = executable;
                lastArguments = arguments;
            }
            // The call is counted and recorded before this wait, so a test can see it while the
            // answer is still held.
            std::unique_lock guard(lock_);
            released_.wait(guard, [this] { return !held_; });
            return output_;
        };
    }
    void hold() { held_ = true; }
    void release() {
        std::lock_guard guard(lock_);
        held_ = false;
        released_.notify_all();
    }

    std::atomic<int> calls{0};
    std::string lastExecutable;
    std::vector<std::string> lastArguments;

  private:
    std::optional<std::string> output_;
    std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
};

} // namespace orrindel::testing
