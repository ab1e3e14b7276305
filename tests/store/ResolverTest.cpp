/*
 * Checks how a Resolver turns the secrets of a project and of the shared project into one list of
 * variables. The fixture pairs an in-memory store with a resolver; tests fill the store first and
 * then compare whole result lists, so order, source and the override flag are covered together.
 * Other tests derive from InMemoryStore and override secret() to change what happens between
 * listing the secrets and fetching them. Errors are compared by value, including the project name
 * they carry.
 */
#include "core/store/Resolver.h"
#include "core/store/InMemoryStore.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orrindel;
using Source = ResolvedVariable::Source;

namespace {

class ResolverTest : public ::testing::Test {
  protected:
    void save(const std::string& project, const std::string& name, const std::string& value,
              SecretMetadata metadata = {}) {
        store.saveSecret(Secret{project, name, toBytes(value), std::move(metadata)});
    }
    // Expects the call to throw projectNotFound for exactly this project. ADD_FAILURE covers a
    // call that returns normally, which would otherwise pass unnoticed.
    void expectProjectNotFound(const std::function<void()>& call, const std::string& project) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e, StoreError::projectNotFound(project));
        }
    }

    // store must stay declared before resolver: members are initialised in declaration order, and
    // the resolver is built from the store.
    InMemoryStore store;
    Resolver resolver{store};
};

TEST_F(ResolverTest, ProjectOverridesSharedByName) {
    store.createProject("app");
    SecretMetadata hidden{.hideInAgentOutput = true};
    save("app", "B", "project-b", hidden);
    save("app", "A", "project-a");
    save("shared", "C", "shared-c");
    save("shared", "B", "shared-b");

    // Saved as B, A, C, B, the result comes out sorted by name with one B. The project's B wins
    // with its own metadata, and the last field is true only there, because it hides a shared
    // secret.
    EXPECT_EQ(resolver.resolve("app"),
              (std::vector<ResolvedVariable>{
                  {"A", toBytes("project-a"), {}, Source::project, false},
                  {"B", toBytes("project-b"), hidden, Source::project, true},
                  {"C", toBytes("shared-c"), {}, Source::shared, false},
              }));
    // Without the shared project there is nothing to override, so B is listed with false and C is
    // gone.
    EXPECT_EQ(resolver.projectVariables("app"),
              (std::vector<ResolvedVariable>{
                  {"A", toBytes("project-a"), {}, Source::project, false},
                  {"B", toBytes("project-b"), hidden, Source::project, false},
              }));
}

TEST_F(ResolverTest, SharedResolvesAsItself) {
    SecretMetadata file{.kind = SecretKind::file, .filename = "k.p8", .byteCount = 1};
    save("shared", "KEY", "k", file);
    // The source depends on the method: resolve marks the secrets of shared as shared, while
    // projectVariables marks the same ones as project. Shared doesn't override itself, so the flag
    // stays false.
    EXPECT_EQ(resolver.resolve("shared"),
              (std::vector<ResolvedVariable>{{"KEY", toBytes("k"), file, Source::shared, false}}));
    EXPECT_EQ(resolver.projectVariables("shared"),
              (std::vector<ResolvedVariable>{{"KEY", toBytes("k"), file, Source::project, false}}));
}

TEST_F(ResolverTest, AProjectWithoutSecretsSeesShared) {
    store.createProject("empty");
    save("shared", "X", "x");
    auto vars = resolver.resolve("empty");
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars[0].source, Source::shared);
    EXPECT_TRUE(resolver.projectVariables("empty").empty());
}

TEST_F(ResolverTest, EmptyStoreAndUnknownProjects) {
    EXPECT_TRUE(resolver.resolve("shared").empty());
    expectProjectNotFound([&] { resolver.resolve("nope"); }, "nope");
    expectProjectNotFound([&] { resolver.projectVariables("nope"); }, "nope");
    store.createProject("app");
    // Project names are matched by case, so having app doesn't make App known, and Shared isn't
    // the built-in shared.
    expectProjectNotFound([&] { resolver.resolve("App"); }, "App");
    expectProjectNotFound([&] { resolver.resolve("Shared"); }, "Shared");
}

// Another program can store items under a service whose rest the project rule refuses; the list
// of projects leaves it out, and so does the resolver, though the store holds its secrets.
TEST_F(ResolverTest, AProjectTheListLeavesOutIsUnknownThoughItsItemsAreThere) {
    for (const std::string project : {"Bad_Name", "list", "web.app"}) {
        SCOPED_TRACE(project);
        const std::string service = store.service(project);
        store.addRawItem({service, "__project__", std::nullopt, {}, toBytes("{}")});
        store.addRawItem({service, "TOKEN", std::nullopt, toBytes("t"), std::nullopt});
        // Shows that the store really holds the secret. Otherwise the errors below could come from
        // an empty project and prove nothing.
        ASSERT_EQ(store.secrets(project).size(), 1u);
        EXPECT_EQ(store.listProjects(), std::vector<std::string>{"shared"});
        expectProjectNotFound([&] { resolver.resolve(project); }, project);
        expectProjectNotFound([&] { resolver.projectVariables(project); }, project);
    }
}

TEST_F(ResolverTest, SourceRawValues) {
    EXPECT_EQ(toString(Source::project), "project");
    EXPECT_EQ(toString(Source::shared), "shared");
    EXPECT_EQ(sourceFromString("shared"), Source::shared);
    EXPECT_EQ(sourceFromString("Shared"), std::nullopt);
}

// A store that forgets a listed secret before it is fetched, or fails a read.
class FlakyStore : public InMemoryStore {
  public:
    // Only the fetch by name is replaced; listing still comes from InMemoryStore. A secret can
    // therefore be listed and then be missing or fail when read.
    std::optional<Secret> secret(const std::string& project, const std::string& name) override {
        if (name == vanishing)
            return std::nullopt;
        if (name == failing)
            throw StoreError::unavailable("locked");
        return InMemoryStore::secret(project, name);
    }
    std::string vanishing, failing;
};

TEST(ResolverReads, ASecretGoneBetweenListingAndFetchingIsSkipped) {
    FlakyStore store;
    store.saveSecret(Secret{"shared", "A", toBytes("a"), {}});
    store.saveSecret(Secret{"shared", "GONE", toBytes("g"), {}});
    store.vanishing = "GONE";
    auto vars = Resolver(store).resolve("shared");
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars[0].name, "A");
}

TEST(ResolverReads, TheFirstReadErrorEndsTheWholeOperation) {
    FlakyStore store;
    store.saveSecret(Secret{"shared", "A", toBytes("a"), {}});
    store.saveSecret(Secret{"shared", "BAD", toBytes("b"), {}});
    // A can still be read, yet no partial list is returned; the store's error reaches the caller
    // unchanged.
    store.failing = "BAD";
    try {
        Resolver(store).resolve("shared");
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e, StoreError::unavailable("locked"));
    }
}

TEST(ResolverReads, ValuesComeFromTheFetchedSecret) {
    // The summary says one thing, the fetched secret another: the secret wins.
    class Changing : public InMemoryStore {
      public:
        std::optional<Secret> secret(const std::string& project, const std::string& name) override {
            auto s = InMemoryStore::secret(project, name);
            // The change is made to the returned copy, so the stored metadata still says listed.
            if (s)
                s->metadata.note = "fetched";
            return s;
        }
    } store;
    store.saveSecret(Secret{"shared", "A", toBytes("a"), SecretMetadata{.note = "listed"}});
    EXPECT_EQ(Resolver(store).resolve("shared")[0].metadata.note, "fetched");
}

} // namespace
