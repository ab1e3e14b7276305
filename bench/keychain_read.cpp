// Reading a project and "shared" from the keyring, against `secret-tool search --all` over the
// same items in the same run, and how the time grows with the number of secrets.
#include "BenchProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainStore.h"
#include "core/store/Resolver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times three ways of reading the same keyring items for four project sizes and prints one row per
// size. For each size, measure() fills an access group of its own, checks that both the external
// tool and the resolver see the expected number of items, takes the medians and then clears up.
// The items must stay in place until the last timing has run. main() starts only inside a test
// session and derives the growth and target lines from the first and last sizes.
extern char** environ;

namespace {

using namespace orrindel;

constexpr int rounds = 15;
constexpr int sharedCount = 5;

std::map<std::string, std::string> environmentMap() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        // Splits at the first '=', so "A=b=c" gives the value "b=c" under "A"; an entry without
        // '=' is skipped.
        if (auto equals = text.find('='); equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

double medianMs(const std::function<void()>& action) {
    return bench::medianMs(rounds, action);
}

void runSecretTool(const std::string& group) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"secret-tool", "search", "--all", "accessGroup", group};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "secret-tool", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("secret-tool");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting here makes the timing cover the whole process, from spawn to exit.
    waitpid(pid, &status, 0);
}

// The group goes into a shell command unquoted, so it must be free of spaces and shell characters;
// measure() builds it from letters, digits and hyphens.
int countWithSecretTool(const std::string& group) {
    std::string command = "secret-tool search --all accessGroup " + group + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    int count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
        if (std::string(line).starts_with("label = "))
            ++count;
    pclose(pipe);
    return count;
}

struct Measurement {
    int secrets;
    double resolve;
    double raw;
    double secretTool;
};

Measurement measure(int count, int run) {
    // Process id and run number keep the groups apart: process 4321 in run 2 uses
    // "orrindel-bench-4321-2", so no count includes items of another size.
    KeychainScope scope{.synchronizable = false,
                        .accessGroup = "orrindel-bench-" + std::to_string(getpid()) + "-" +
                                       std::to_string(run)};
    auto lockFile = runtimeFolder(environmentMap()) / "keyring.lock";
    auto newStore = [&] {
        return KeychainStore(std::make_unique<SecretServiceKeychain>(scope, lockFile),
                             "orrindel-test.", false);
    };
    {
        auto store = newStore();
        store.createProject("bench");
        for (int i = 0; i < count; ++i)
            store.addSecret({"bench", "SECRET_" + std::to_string(i),
                             toBytes("value-" + std::to_string(i) + "-0123456789abcdef"),
                             SecretMetadata{.note = "note " + std::to_string(i)}});
        for (int i = 0; i < sharedCount; ++i)
            store.addSecret({"shared", "SHARED_" + std::to_string(i), toBytes("shared value"), {}});
    }
    int found = countWithSecretTool(scope.accessGroup);
    // The 1 stands for one item besides the secrets, createProject being the only other write
    // above: 20 secrets give 20 + 5 + 1 = 26.
    if (found != count + sharedCount + 1)
        std::fprintf(stderr, "secret-tool sees %d items, expected %d\n", found,
                     count + sharedCount + 1);

    Measurement m{count, 0, 0, 0};
    std::size_t seen = 0;
    // Each read is what one run of the tool does: a new store, its connection, the reads.
    m.resolve = medianMs([&] {
        auto store = newStore();
        seen = Resolver(store).resolve("bench").size();
    });
    // Checked before the next timing overwrites seen. The SECRET_ and SHARED_ names never collide,
    // so 20 secrets must resolve to 25 variables.
    if (seen != static_cast<std::size_t>(count + sharedCount))
        std::fprintf(stderr, "resolve gave %zu variables\n", seen);
    // Fetches the same two services without the Resolver, so the gap to the resolve time shows
    // what resolving adds.
    m.raw = medianMs([&] {
        auto store = newStore();
        seen = store.rawItems(store.service("bench")).size() +
               store.rawItems(store.service("shared")).size();
    });
    m.secretTool = medianMs([&] { runSecretTool(scope.accessGroup); });

    SecretServiceKeychain(scope, lockFile).remove({});
    return m;
}

} // namespace

int main(int, char**) {
    if (!bench::insideTestSession())
        return bench::runInsideTestSession();

    std::printf("keyring read of a project plus \"shared\" (%d secrets), median of %d, each "
                "with a new store and connection\n",
                sharedCount, rounds);
    std::printf("%8s %14s %14s %18s %12s %12s\n", "secrets", "resolve ms", "rawItems ms",
                "secret-tool ms", "resolve/st", "raw/st");
    int run = 0;
    std::vector<Measurement> all;
    for (int count : {20, 50, 100, 200}) {
        auto m = measure(count, run++);
        all.push_back(m);
        std::printf("%8d %14.2f %14.2f %18.2f %12.2f %12.2f\n", m.secrets, m.resolve, m.raw,
                    m.secretTool, m.resolve / m.secretTool, m.raw / m.secretTool);
    }
    // Taken after the loop, because push_back may move the elements. The "20 -> 200" and "20
    // secrets" texts below rely on these being the list's first and last counts.
    const auto& first = all.front();
    const auto& last = all.back();
    // The shared secrets are a fixed part, so linear growth in resolved variables is 205 / 25 =
    // x8.2, not x10.
    std::printf("growth 20 -> 200 secrets: resolve x%.1f, rawItems x%.1f, secret-tool x%.1f\n",
                last.resolve / first.resolve, last.raw / first.raw,
                last.secretTool / first.secretTool);
    // If secret-tool takes 50 ms, resolve may take up to 20 ms. A missed target is only printed;
    // the exit code stays 0.
    std::printf("target: resolve of 20 secrets at most 0.4x secret-tool: %s (%.2fx)\n",
                first.resolve <= 0.4 * first.secretTool ? "met" : "NOT met",
                first.resolve / first.secretTool);
    return 0;
}
