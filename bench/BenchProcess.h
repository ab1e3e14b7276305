#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrindel::bench {

// Whether this process already runs inside the private keyring session of scripts/with-keyring.sh.
inline bool insideTestSession() {
    const char* inSession = std::getenv("ORRINDEL_IN_TEST_SESSION");
    return inSession && std::string(inSession) == "1";
}

// Never measure on the user's own keyring: starts this same program again inside a private
// session, with a private X display too when asked. Returns only when that fails.
inline int runInsideTestSession(bool withDisplay = false) {
    std::string script = ORRINDEL_SOURCE_DIR "/scripts/with-keyring.sh";
    std::string display = ORRINDEL_SOURCE_DIR "/scripts/with-display.sh";
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';
    if (withDisplay)
        execl(script.c_str(), script.c_str(), display.c_str(), self, static_cast<char*>(nullptr));
    else
        execl(script.c_str(), script.c_str(), self, static_cast<char*>(nullptr));
    std::perror(script.c_str());
    return 1;
}

// Starts a program with its output on /dev/null and waits for it; milliseconds it took.
inline double timedRun(const std::vector<std::string>& arguments, char** environment = environ) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment) != 0) {
        std::perror(argv[0]);
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the action once to warm the caches, then `rounds` times; the median in milliseconds.
template <class Action> double medianMs(int rounds, const Action& action) {
    std::vector<double> times;
    action();
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return median(std::move(times));
}

// Runs the commands in turn, `rounds` times, so that they share the machine's state; the median
// of each.
inline std::vector<double> sideBySide(const std::vector<std::vector<std::string>>& commands,
                                      int rounds, char** environment = environ) {
    std::vector<std::vector<double>> times(commands.size());
    for (const auto& command : commands)
        timedRun(command, environment); // warm the caches
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < commands.size(); ++i)
            times[i].push_back(timedRun(commands[i], environment));
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(median(t));
    return medians;
}

} // namespace orrindel::bench
