// A busy keyring: a project of 2,000 secrets read by 30 and by 50 runs at once (how many of
// them fail, and why), beside one run alone; and `kelto list` over it against the listing of
// that one project, in one run. The keyring answers one call at a time, so N runs at once can
// take no less than N runs one after another.
#include "BenchProcess.h"

#include "core/store/KeychainStore.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::bench;

namespace {

constexpr int secretCount = 2000;

pid_t startQuiet(const std::vector<std::string>& arguments, const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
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

struct Outcome {
    int failures = 0;
    double seconds = 0;
    // Each message the failed runs gave, with how many gave it.
    std::map<std::string, int> messages;
};

// Starts `count` runs at once and waits for them all.
Outcome concurrentRuns(int count) {
    char pattern[] = "/tmp/keyring-busy-XXXXXX";
    std::string folder = mkdtemp(pattern);
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i)
        pids.push_back(
            startQuiet({KELTO_EXECUTABLE, "bench-busy", "true"}, folder + "/" + std::to_string(i)));
    Outcome outcome;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        ++outcome.failures;
        std::ifstream errors(folder + "/" + std::to_string(i));
        std::string message;
        std::getline(errors, message);
        ++outcome.messages[message];
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(folder);
    return outcome;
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
    auto alone = concurrentRuns(1);
    std::printf("  one run alone: %s in %.2f s\n", alone.failures ? "failed" : "done",
                alone.seconds);
    for (int count : {30, 50}) {
        auto outcome = concurrentRuns(count);
        std::printf("  %d runs at once: %d failed, all done in %.1f s (%.2f x %d runs alone)\n",
                    count, outcome.failures, outcome.seconds,
                    outcome.seconds / (alone.seconds * count), count);
        for (const auto& [message, times] : outcome.messages)
            std::printf("    %d x %s\n", times, message.c_str());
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
