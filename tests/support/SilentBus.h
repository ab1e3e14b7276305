#pragma once

#include "tests/support/OneClientBus.h"

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orrindel::test {

// A socket that takes connections and never says a word, as a hung session bus does: the
// kernel completes every connect, and no handshake ever answers.
class SilentBus {
  public:
    bool ok() const { return socket_.ok(); }
    std::string address() const { return socket_.address(); }

    // Waits for a client to connect and keeps its connection open, unanswered.
    bool acceptOne(std::chrono::milliseconds limit) {
        pollfd fd{socket_.fd(), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(limit.count())) != 1)
            return false;
        accepted_ = accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        return accepted_ >= 0;
    }

    SilentBus() = default;
    ~SilentBus() {
        if (accepted_ >= 0)
            close(accepted_);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

  private:
    ListeningSocket socket_{"silent-bus", 16};
    int accepted_ = -1;
};

// Sets an environment variable for the length of a scope.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

} // namespace orrindel::test
