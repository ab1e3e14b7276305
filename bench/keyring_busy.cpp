// A busy keyring: a project of 2,000 secrets read by 30 and by 50 runs at once (how many of
// them fail), and `kelto list` over it against the listing of that one project, in one run.
#include "BenchProcess.h"

#include "core/store/KeychainStore.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::bench;

namespace {

constexpr int secretCount = 2000;

pid_t startQuiet(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts `count` runs at once; how many did not end with status 0, and the seconds it took.
std::pair<int, double> concurrentRuns(int count) {
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i)
        pids.push_back(startQuiet({KELTO_EXECUTABLE, "bench-busy", "true"}));
    int failures = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return {failures,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace

int main() {
    if (!insideTestSession())
        return runInsideTestSession();
    setenv("ORRINDEL_NAMESPACE", "test", 1);
    std::map<std::string, std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (auto eq = entry.find('='); eq != std::string::npos)
            environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    auto store = KeychainStore::make(environment);
    store->createProject("bench-busy");
    for (int i = 0; i < secretCount; ++i)
        store->addSecret({"bench-busy",
                          "SECRET_" + std::to_string(i),
                          toBytes("value-" + std::to_string(i) + "-0123456789abcdef"),
                          {}});
    store->createProject("bench-other");
    store->addSecret({"bench-other", "ONE", toBytes("1"), {}});

    std::printf("a project of %d secrets\n", secretCount);
    for (int count : {30, 50}) {
        auto [failures, seconds] = concurrentRuns(count);
        std::printf("  %d runs at once: %d failed, all done in %.1f s\n", count, failures, seconds);
    }
    constexpr int rounds = 5;
    auto medians =
        sideBySide({{KELTO_EXECUTABLE, "list"}, {KELTO_EXECUTABLE, "list", "bench-busy"}}, rounds);
    std::printf("  kelto list               %8.1f ms (median of %d)\n", medians[0], rounds);
    std::printf("  kelto list bench-busy    %8.1f ms\n", medians[1]);
    std::printf("  ratio %.2f (one search for the listing of every project)\n",
                medians[0] / medians[1]);
    return 0;
}
