// `kelto <project> true` with 20 secrets from the keyring, side by side in one run with: `true`;
// the lean reader on sd-bus (bench/readers, the lower bound for reading the same items);
// a libsecret reader that looks each variable up on its own, as typical tools of this kind
// do; `secret-tool search --all` over the same items; and the lean reader on the C++ runtime
// running `true` after it, the least any tool on that runtime can take for the same run.
#include "BenchProcess.h"

#include "core/store/KeychainStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::bench;

namespace {

constexpr int secretCount = 20;

// The project's goal for the run.
constexpr double runGoal = 1.45; // to the lean reader and `true` run one after the other

void ratio(const char* what, double value, const char* remark) {
    std::printf("  %-52s %5.2f (%s)\n", what, value, remark);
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
    store->createProject("bench-run");
    std::vector<std::string> lookup = {LIBSECRET_READER, store->service("bench-run"),
                                       ORRINDEL_ACCESS_GROUP};
    for (int i = 0; i < secretCount; ++i) {
        Secret secret{"bench-run",
                      "SECRET_" + std::to_string(i),
                      toBytes("value-" + std::to_string(i) + "-0123456789abcdef"),
                      {}};
        if (i % 5 == 0) {
            secret.metadata.kind = SecretKind::file;
            secret.metadata.filename = "file" + std::to_string(i) + ".pem";
        }
        store->addSecret(secret);
        lookup.push_back(secret.name);
    }

    std::string runtime = runtimeInMemory();
    constexpr int rounds = 100;
    auto medians =
        sideBySide({{KELTO_EXECUTABLE, "bench-run", "true"},
                    {"true"},
                    {LEAN_READER, ORRINDEL_ACCESS_GROUP},
                    lookup,
                    {"secret-tool", "search", "--all", "accessGroup", ORRINDEL_ACCESS_GROUP},
                    {LEAN_READER_CXX_RUNTIME, ORRINDEL_ACCESS_GROUP, "true"}},
                   rounds);
    if (!runtime.empty())
        std::filesystem::remove_all(runtime);
    double kelto = medians[0], spawn = medians[1], lean = medians[2], perVariable = medians[3],
           secretTool = medians[4], cxxFloor = medians[5];
    std::printf("kelto bench-run true with %d secrets (4 of them files), median of %d runs each, "
                "side by side\n",
                secretCount, rounds);
    std::printf("  runtime folder: %s\n", runtime.empty() ? "the test session's" : "in memory");
    std::printf("  kelto bench-run true                 %7.2f ms\n", kelto);
    std::printf("  true                                 %7.2f ms\n", spawn);
    std::printf("  lean sd-bus reader                   %7.2f ms\n", lean);
    std::printf("  libsecret, one lookup per variable   %7.2f ms\n", perVariable);
    std::printf("  secret-tool search --all             %7.2f ms\n", secretTool);
    std::printf("  lean reader on the C++ runtime, then true, in one process %7.2f ms\n", cxxFloor);
    const double run = kelto / (lean + spawn);
    std::printf("  %-52s %5.2f (goal at most %.2f: %s)\n", "kelto / (lean reader + true)", run,
                runGoal, run <= runGoal ? "met" : "NOT met");
    ratio("C++ runtime floor / (lean reader + true)", cxxFloor / (lean + spawn),
          "the least a tool on the C++ runtime takes");
    ratio("kelto / libsecret one lookup per variable", kelto / perVariable,
          "how typical tools read, for comparison");
    ratio("kelto / secret-tool search --all", kelto / secretTool, "for comparison");
    return 0;
}
