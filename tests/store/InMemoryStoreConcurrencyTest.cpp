/*
 * Drives one in-memory store from several threads at once and checks that it neither loses writes
 * nor shows a half-finished state. Each worker cycles through twelve kinds of operation and adds
 * to a shared atomic counter when a read looks wrong or an unexpected error arrives. The test
 * joins the workers before it looks at the counter and the final contents. Those final checks use
 * figures worked out from the two constants below, so the numbers have to change together.
 */
#include "core/store/InMemoryStore.h"
#include "core/store/Resolver.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace orrindel;

namespace {

// With 8 threads the tags run from 0 to 7, one digit each, which the size check on COMMON at the
// end relies on.
constexpr int threadCount = 8;
constexpr int operationsPerThread = 1000;

// Uses nameLess, the order the store promises for project items, rather than plain string
// comparison.
bool sortedByAccount(const std::vector<RawItem>& items) {
    return std::is_sorted(items.begin(), items.end(), [](const RawItem& a, const RawItem& b) {
        return nameLess(a.account, b.account);
    });
}

// Each thread works on a project of its own and on names of its own in "shared", and reads
// what every thread writes. Afterwards each thread's part must be exactly what it left, and
// every read on the way must have seen a consistent store.
void work(InMemoryStore& store, int t, std::atomic<int>& inconsistencies) {
    const std::string tag = std::to_string(t);
    std::string project = "p" + tag;
    store.createProject(project);
    // Each worker has a resolver of its own, but they all read the same store.
    Resolver resolver(store);
    // Failures are only counted here and asserted once on the main thread, after the workers are
    // done.
    auto expectConsistent = [&](bool ok) {
        if (!ok)
            ++inconsistencies;
    };

    for (int i = 0; i < operationsPerThread; ++i) {
        // The small moduli make names come round again, so steps meet what earlier ones left. For
        // example, i = 1 and i = 25 both give a shared name ending in _1, and the second add finds
        // it taken.
        const std::string name = "N" + tag + "_" + std::to_string(i % 16);
        const std::string sharedName = "S" + tag + "_" + std::to_string(i % 8);
        // Only StoreError is caught below. Any other exception would leave the thread's function
        // and end the process through std::terminate.
        try {
            switch (i % 12) {
            case 0:
                store.saveSecret(Secret{project, name, toBytes(std::to_string(i)), {}});
                break;
            case 1:
                store.addSecret(Secret{"shared", sharedName, toBytes("s"), {}});
                break;
            case 2:
                store.moveSecret(project, name, "shared", sharedName);
                break;
            case 3:
                store.deleteSecret("shared", sharedName);
                break;
            case 4:
                store.updateMetadata(project, name, SecretMetadata{.note = std::to_string(i)});
                break;
            case 5: {
                auto summaries = store.listSecrets("shared");
                expectConsistent(std::is_sorted(
                    summaries.begin(), summaries.end(),
                    [](const auto& a, const auto& b) { return nameLess(a.name, b.name); }));
                // This is a second, separate read. Other threads may write between the two, so
                // each result is checked for order alone and they aren't compared with each other.
                auto items = store.rawItems(store.service("shared"));
                expectConsistent(sortedByAccount(items));
                break;
            }
            case 6:
                store.setProjectMetadata(ProjectMetadata{double(i), std::nullopt}, project);
                break;
            case 7: {
                auto vars = resolver.resolve(project);
                // nameLess is strict, so a name appearing twice in a row fails this check as well
                // as a wrong order.
                for (std::size_t k = 1; k < vars.size(); ++k)
                    expectConsistent(nameLess(vars[k - 1].name, vars[k].name));
                break;
            }
            case 8:
                // Thread tag and i together make the account unique, so no add is refused and the
                // final count is exact.
                store.addRawItem(RawItem{store.trashService(), "t" + tag + "-" + std::to_string(i),
                                         std::nullopt, toBytes("x"), std::nullopt});
                break;
            case 9: {
                // Switches between the p and q names of this thread. The local variable changes
                // only after the rename succeeds, so later steps use the name the store knows.
                const std::string renamed = (project[0] == 'p' ? "q" : "p") + tag;
                store.renameProject(project, renamed);
                project = renamed;
                break;
            }
            case 10: {
                auto projects = store.listProjects();
                expectConsistent(!projects.empty() && projects[0] == "shared");
                auto accounts = store.accounts(store.trashService());
                auto attributes = store.rawAttributes(store.trashService());
                // Trash accounts are expected in plain string order, unlike the nameLess order of
                // project items.
                expectConsistent(std::is_sorted(accounts.begin(), accounts.end()));
                expectConsistent(std::is_sorted(
                    attributes.begin(), attributes.end(),
                    [](const auto& a, const auto& b) { return a.account < b.account; }));
                break;
            }
            case 11:
                // All threads write this one key. Saving replaces what is there, so the last
                // writer wins and nobody is refused.
                store.saveSecret(Secret{"shared", "COMMON", toBytes(tag), {}});
                break;
            }
        } catch (const StoreError& e) {
            // Expected refusals: a name taken by this thread's earlier steps, or gone.
            if (e.kind() != StoreError::Case::secretExists &&
                e.kind() != StoreError::Case::secretNotFound)
                ++inconsistencies;
        }
    }
}

TEST(InMemoryStoreConcurrency, MixedOperationsFromEightThreads) {
    InMemoryStore store;
    std::atomic<int> inconsistencies{0};
    {
        // A jthread joins in its destructor, so closing this scope waits for every worker before
        // the store is examined.
        std::vector<std::jthread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] { work(store, t, inconsistencies); });
    }
    EXPECT_EQ(inconsistencies.load(), 0);

    // 1000 operations: the rename step (i % 12 == 9) runs 83 times, so each project ends
    // under its other name, with the settings written last (i = 990).
    auto projects = store.listProjects();
    EXPECT_EQ(projects.size(), 1u + threadCount);
    for (int t = 0; t < threadCount; ++t) {
        const std::string project = "q" + std::to_string(t);
        EXPECT_NE(std::find(projects.begin(), projects.end(), project), projects.end());
        EXPECT_EQ(store.projectMetadata(project), (ProjectMetadata{990.0, std::nullopt}));
        // The secrets must have followed the last rename and name the project they are now listed
        // under.
        for (const auto& s : store.listSecrets(project))
            EXPECT_EQ(s.project, project);
    }
    const auto trash = store.accounts(store.trashService());
    EXPECT_EQ(trash.size(), std::size_t(threadCount * 83)); // i % 12 == 8: 83 values below 1000
    auto common = store.secret("shared", "COMMON");
    ASSERT_TRUE(common);
    // Whichever thread wrote last, its tag is a single digit. A longer value would mean mixed
    // writes.
    EXPECT_EQ(common->value.size(), 1u);
}

} // namespace
