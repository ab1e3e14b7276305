#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::test {

// The unprivileged user "nobody".
inline constexpr uid_t ordinaryUserId = 65534;

// Permissions hold root back from nothing, so refusals of read-only or unreadable files and of
// signals to another user's process are checked as an ordinary user: when this process is root,
// `check` runs in a child that first becomes the user nobody; otherwise it runs right here.
// `check` gives "" when it holds, else what went wrong. A child that can't stop being root is a
// failure, not a skip, so that a run as root (as in CI) never passes without the check.
inline ::testing::AssertionResult
holdsForAnOrdinaryUser(const std::function<std::string()>& check) {
    auto run = [&check]() -> std::string {
        try {
            return check();
        } catch (const std::exception& error) {
            return std::string("exception: ") + error.what();
        } catch (...) {
            return "unknown exception";
        }
    };
    if (::geteuid() != 0) {
        std::string failure = run();
        if (failure.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failure;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string failure;
        if (::setgroups(0, nullptr) != 0 || ::setgid(ordinaryUserId) != 0 ||
            ::setuid(ordinaryUserId) != 0) {
            failure = std::string("can't become the user nobody: ") + std::strerror(errno);
        } else {
            // The temporary folder may be root's own; /tmp is open to every user.
            std::error_code error;
            auto temporary = std::filesystem::temp_directory_path(error);
            if (error || ::access(temporary.c_str(), W_OK | X_OK) != 0)
                ::setenv("TMPDIR", "/tmp", 1);
            failure = run();
        }
        std::size_t written = 0;
        while (written < failure.size()) {
            ssize_t n = ::write(ends[1], failure.data() + written, failure.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    }
    std::string failure;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        failure.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ::testing::AssertionSuccess();
    if (failure.empty())
        failure = "the check as the user nobody ended with wait status " + std::to_string(status);
    return ::testing::AssertionFailure() << failure;
}

} // namespace orrindel::test
