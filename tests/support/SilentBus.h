#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orrindel::test {

// A socket that takes connections and never says a word, as a hung session bus does: the
// kernel completes every connect, and no handshake ever answers.
class SilentBus {
  public:
    SilentBus() {
        char pattern[] = "/tmp/silent-bus-XXXXXX";
        folder_ = mkdtemp(pattern);
        path_ = folder_ + "/bus";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0) {
            close(listener_);
            listener_ = -1;
        }
    }
    ~SilentBus() {
        if (accepted_ >= 0)
            close(accepted_);
        if (listener_ >= 0)
            close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool ok() const { return listener_ >= 0; }
    std::string address() const { return "unix:path=" + path_; }

    // Waits for a client to connect and keeps its connection open, unanswered.
    bool acceptOne(std::chrono::milliseconds limit) {
        pollfd fd{listener_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(limit.count())) != 1)
            return false;
        accepted_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return accepted_ >= 0;
    }

  private:
    std::string folder_;
    std::string path_;
    int listener_ = -1;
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
