#include "tests/platform/TestKeychain.h"

#include "core/store/StoreError.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

class KeychainStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<testing::TestKeychainStore> store =
        std::make_unique<testing::TestKeychainStore>();
};

StoreError::Case caseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StoreError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no StoreError";
    return StoreError::Case::unavailable;
}

TEST_F(KeychainStoreTest, SavesAndReadsExactBytes) {
    store->createProject("web");
    Bytes value = {'s', '3', 0, 'c', 'r'};
    store->saveSecret({"web", "API_KEY", value, {}});
    auto secret = store->secret("web", "API_KEY");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->value, value);
    EXPECT_EQ(store->listProjects(), (std::vector<std::string>{"shared", "web"}));
    auto summaries = store->listSecrets("web");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].name, "API_KEY");
    EXPECT_TRUE(summaries[0].added);
    EXPECT_FALSE(summaries[0].isReadOnly);
}

TEST_F(KeychainStoreTest, AddingTheSameRawItemTwiceFails) {
    RawItem item{store->trashService(), "one", std::nullopt, toBytes("v"), toBytes("{}")};
    store->addRawItem(item);
    EXPECT_EQ(caseOf([&] { store->addRawItem(item); }), StoreError::Case::secretExists);
    EXPECT_EQ(store->rawItems(store->trashService()).size(), 1u);
}

} // namespace
} // namespace orrindel
