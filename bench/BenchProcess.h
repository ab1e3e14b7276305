#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/statfs.h>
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
// session, with a private X display too when asked, passing on `arguments`. Returns only when
// that fails.
inline int runInsideTestSession(bool withDisplay = false,
                                const std::vector<std::string>& arguments = {}) {
    std::string script = ORRINDEL_SOURCE_DIR "/scripts/with-keyring.sh";
    std::string display = ORRINDEL_SOURCE_DIR "/scripts/with-display.sh";
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';
    std::vector<std::string> words = {script};
    if (withDisplay)
        words.push_back(display);
    words.push_back(self);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(script.c_str(), argv.data());
    std::perror(script.c_str());
    return 1;
}

// A desktop session's runtime folder (/run/user/<uid>) is in memory, and a run writes its file
// secrets there. The test session's folder sits wherever TMPDIR is; give the runs one in memory
// too when the machine has /dev/shm, and say which (empty: the test session's).
inline std::string runtimeInMemory() {
    struct statfs info {};
    constexpr long tmpfsMagic = 0x01021994;
    if (statfs("/dev/shm", &info) != 0 || info.f_type != tmpfsMagic)
        return {};
    char folder[] = "/dev/shm/orrindel-bench-runtime-XXXXXX";
    if (!mkdtemp(folder))
        return {};
    setenv("XDG_RUNTIME_DIR", folder, 1);
    return folder;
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

// What a pipeline took: wall time, and the processor time and context switches of its processes.
struct PipelineTime {
    double seconds = 0;
    double processorSeconds = 0;
    double contextSwitches = 0;
};

// Runs the commands as a shell runs `first < /dev/null | ... | last > output 2> errors`, each
// with `environment` (entries NAME=VALUE), and waits for all of them; -1 seconds when one could
// not start or did not succeed.
inline PipelineTime timedPipeline(const std::vector<std::vector<std::string>>& commands,
                                  const std::vector<std::string>& environment,
                                  const std::string& output, const std::string& errors) {
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<pid_t> children;
    PipelineTime time;
    bool failed = false;
    int input = -1;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < commands.size(); ++k) {
        bool last = k + 1 == commands.size();
        int ends[2] = {-1, -1};
        if (!last && pipe2(ends, O_CLOEXEC) != 0) {
            failed = true;
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input < 0)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        if (last)
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else
            posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::vector<std::string> words = commands[k];
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
            children.push_back(pid);
        else
            failed = true;
        posix_spawn_file_actions_destroy(&actions);
        if (input >= 0)
            close(input);
        if (!last)
            close(ends[1]);
        input = ends[0];
    }
    if (input >= 0)
        close(input);
    for (pid_t pid : children) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        time.processorSeconds +=
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        time.contextSwitches += static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
    }
    time.seconds =
        failed ? -1
               : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return time;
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
