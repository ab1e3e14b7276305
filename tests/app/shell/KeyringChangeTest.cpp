// A keyring that can't be read when the application starts (locked, or with no default collection
// yet) and opens later: the store is read again then, and setup is decided on what it holds.

#include "tests/app/support/ModelFixture.h"

#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/shell/Activation.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class KeyringChange : public ModelFixture {};

TEST_F(KeyringChange, AKeyringThatOpensLaterIsReadAndSetupIsDecidedOnWhatItHolds) {
    struct Case {
        const char* what;
        // Done before the application starts.
        std::function<void()> before;
        std::size_t secrets;
        std::optional<OnboardingState> decided;
        bool setupShown;
    };
    const Case cases[] = {
        {"an empty keyring", [] {}, 0, OnboardingState::inProgress, true},
        {"a keyring with secrets on a computer that ran the application before",
         [this] {
             addSecret("web", "API_KEY");
             settings->setText("keltoLinkDestination", "/usr/lib/orrindel/orrindel");
         },
         1, OnboardingState::notNeeded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.reset();
        settings->settings().clear();
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        c.before();
        const auto unavailable = std::make_exception_ptr(StoreError::unavailable(
            "the keyring has no default collection; create or choose a default keyring in your "
            "keyring manager and try again"));
        store->fail(StoreOp::listProjects, unavailable);

        auto& model = makeModel();
        EXPECT_EQ(model.reload(), LoadResult::failed);
        ASSERT_TRUE(model.alert());
        // A keyring that changes and still can't be read: read again, and nothing decided.
        keyringMayHaveChanged(model);
        EXPECT_EQ(store->count(StoreOp::listProjects), 2);
        EXPECT_EQ(model.library().lastLoadResult(), LoadResult::failed);
        EXPECT_FALSE(model.onboardingArea().onboardingDecided());
        EXPECT_FALSE(settings->contains("onboardingState"));
        EXPECT_FALSE(model.showsOnboarding());

        // Unlocked: read without a restart, and setup decided on what the keyring holds.
        store->clearFaults();
        keyringMayHaveChanged(model);
        EXPECT_EQ(model.library().lastLoadResult(), LoadResult::complete);
        EXPECT_EQ(model.library().allSummaries().size(), c.secrets);
        EXPECT_FALSE(model.alert()) << "the alert still says the keyring isn't available";
        EXPECT_EQ(model.onboardingArea().onboardingState(), c.decided);
        EXPECT_EQ(model.showsOnboarding(), c.setupShown);

        // Once read, the keyring's own changes (every item written) don't read it again.
        keyringMayHaveChanged(model);
        EXPECT_EQ(store->count(StoreOp::listProjects), 3);
    }
}

} // namespace
} // namespace orrindel::testing
