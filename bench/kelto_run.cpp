// `kelto <project> true` with 20 secrets from the keyring, against `true` and against
// `secret-tool search --all` over the keyring's items, side by side in one run.
#include "BenchProcess.h"

#include "core/store/KeychainStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::bench;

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
    for (int i = 0; i < 20; ++i) {
        Secret secret{"bench-run",
                      "SECRET_" + std::to_string(i),
                      toBytes("value-" + std::to_string(i) + "-0123456789abcdef"),
                      {}};
        if (i % 5 == 0) {
            secret.metadata.kind = SecretKind::file;
            secret.metadata.filename = "file" + std::to_string(i) + ".pem";
        }
        store->addSecret(secret);
    }

    constexpr int rounds = 100;
    auto medians =
        sideBySide({{KELTO_EXECUTABLE, "bench-run", "true"},
                    {"true"},
                    {"secret-tool", "search", "--all", "accessGroup", ORRINDEL_ACCESS_GROUP}},
                   rounds);
    std::printf("kelto bench-run true with 20 secrets (4 of them files), median of %d runs each, "
                "side by side\n",
                rounds);
    std::printf("  kelto bench-run true      %7.2f ms\n", medians[0]);
    std::printf("  true                      %7.2f ms\n", medians[1]);
    std::printf("  secret-tool search --all  %7.2f ms\n", medians[2]);
    std::printf("  overhead over true %.2f ms; ratio to true %.1f, to secret-tool %.2f\n",
                medians[0] - medians[1], medians[0] / medians[1], medians[0] / medians[2]);
    return 0;
}
