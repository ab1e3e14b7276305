// Items that another program wrote into the keyring where no project and name lead to them: a
// second item with a secret's project and name, one without a name, one under a service that is
// no project. On the session's real keyring.

#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/SafeStore.h"
#include "tests/app/support/KeyringModelFixture.h"
#include "tests/support/ForeignItem.h"

#include <gmock/gmock.h>

#include <map>

namespace orrindel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Attributes of an item another program stored that the keyring keeps and the bus refuses to carry.
struct UnreadableAttributes {
    const char* where;
    std::map<std::string, std::string> changed;
};

class AppModelUnreadableItems : public testing::KeyringModelFixture {
  protected:
    void writeForeign(const std::string& project, const std::string& account,
                      const std::string& value, const std::string& mark) {
        ASSERT_EQ(testsupport::storeForeignItem(
                      testsupport::foreignAttributes(keyring->scope().accessGroup,
                                                     keyring->service(project), account,
                                                     {{"written-by", mark}}),
                      value),
                  0);
    }

    // Another program's item TOKEN in `project`, with `changed` in place of its attributes.
    void writeForeignWith(const std::string& project,
                          const std::map<std::string, std::string>& changed) {
        auto attributes =
            testsupport::foreignAttributes(keyring->scope().accessGroup, keyring->service(project),
                                           "TOKEN", {{"written-by", "another program"}});
        for (const auto& [name, text] : changed)
            attributes[name] = text;
        ASSERT_EQ(testsupport::storeForeignItem(attributes, "theirs"), 0);
    }

    void clearAnotherProgramsItems() {
        ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                  {"accessGroup", keyring->scope().accessGroup}}),
                  0);
    }

    std::vector<std::string> loadedIDs() const {
        std::vector<std::string> ids;
        for (const auto& summary : model->library().allSummaries())
            ids.push_back(summary.id());
        return ids;
    }

    std::vector<std::string> keyringValues(const std::string& account) {
        std::vector<std::string> values;
        for (const auto& item : keyring->rawItems(keyring->service("web")))
            if (item.account == account)
                values.push_back(toString(item.value));
        return values;
    }

    std::vector<std::string> keptValues() {
        SafeStore safe{keyring, [] { return Date::fromUnix(0); }};
        std::vector<std::string> values;
        for (const auto& entry : safe.recentlyDeleted())
            values.push_back(toString(keyring->rawItem(keyring->trashService(), entry.id)->value));
        std::sort(values.begin(), values.end());
        return values;
    }
};

TEST_F(AppModelUnreadableItems, DeletingTheListedSecretKeepsTheOtherItemAndACopy) {
    writeForeign("web", "API_KEY", "theirs", "a");
    auto& model = keyringModel();
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY"));
    ASSERT_EQ(model.library().unreadableItems().size(), 1u);

    model.deletionArea().deleteSecrets({model.library().allSummaries().front()});

    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_THAT(keyringValues("API_KEY"), ElementsAre("theirs"));
    EXPECT_THAT(keptValues(), ElementsAre("mine"));
    // The other item now answers to the name, and the banner says so.
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY"));
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->message,
              "Deleted API_KEY. A duplicate now takes its place.");
    EXPECT_THAT(model.library().unreadableItems(), IsEmpty());
}

TEST_F(AppModelUnreadableItems, UnreadableItemsAreListedAndMoveToRecentlyDeleted) {
    writeForeign("web", "API_KEY", "theirs", "a");
    writeForeign("web", "", "blank", "b");
    writeForeign("UPPER", "TOKEN", "upper", "c");
    auto& model = keyringModel();
    EXPECT_THAT(model.library().projects(), ElementsAre("shared", "web"));
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY"));
    ASSERT_EQ(model.library().unreadableItems().size(), 3u);

    model.deletionArea().moveUnreadableToRecentlyDeleted(model.library().unreadableItems());

    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_THAT(model.library().unreadableItems(), IsEmpty());
    EXPECT_THAT(keyringValues("API_KEY"), ElementsAre("mine"));
    EXPECT_THAT(keyringValues(""), IsEmpty());
    EXPECT_THAT(keptValues(), ElementsAre("blank", "theirs", "upper"));
    EXPECT_EQ(model.library().trashEntries().size(), 3u);
}

// A secret that another program named against the variable rule: the list shows it, and after a
// delete both the undo and Recently Deleted's Restore put the item back as it was.
TEST_F(AppModelUnreadableItems, ASecretNamedAgainstTheRuleComesBackOnUndoAndRestore) {
    writeForeign("web", "KEY-03", "theirs", "a");
    const auto before = keyring->rawItem(keyring->service("web"), "KEY-03");
    ASSERT_TRUE(before);
    auto& model = keyringModel();
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY", "web/KEY-03"));

    model.deletionArea().deleteSecret(model.library().allSummaries().back());
    ASSERT_FALSE(keyring->rawItem(keyring->service("web"), "KEY-03"));
    model.deletionArea().undoLastDeletion();
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_EQ(keyring->rawItem(keyring->service("web"), "KEY-03"), before);
    EXPECT_THAT(model.library().trashEntries(), IsEmpty());

    model.deletionArea().deleteSecret(model.library().allSummaries().back());
    ASSERT_EQ(model.library().trashEntries().size(), 1u);
    EXPECT_TRUE(model.library().trashEntries().front().isReadable);
    model.deletionArea().restoreTrashEntries(model.library().trashEntries());
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_EQ(keyring->rawItem(keyring->service("web"), "KEY-03"), before);
    EXPECT_THAT(model.library().trashEntries(), IsEmpty());
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY", "web/KEY-03"));
}

// Another program stored an item with a Unicode noncharacter in one of its attributes, which the
// keyring keeps and the bus refuses to carry: the library reads every other project and secret,
// lists that item as unreadable, and leaves it where it is, without a word of failure, when the
// others move to Recently Deleted, as no copy of it can be kept.
TEST_F(AppModelUnreadableItems, AnItemWhoseAttributesCantBeReadIsListedAndTheRestRead) {
    const UnreadableAttributes cases[] = {
        {"account", {{"account", "TOKEN\uFFFE"}}},
        {"generic", {{"generic", "{\"kind\":\"text\",\"note\":\"\uFDD0\"}"}}},
        {"service", {{"service", "orrindel-test.web\uFFFF"}}},
        {"another attribute", {{"origin", "\U0001FFFE"}}},
    };
    keyring->saveSecret({"shared", "SHARED_KEY", toBytes("common"), {}});
    for (const std::string project : {"web", "shared"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(project + ", " + c.where);
            ASSERT_NO_FATAL_FAILURE(writeForeignWith(project, c.changed));
            writeForeign(project, "", "blank", "another program");

            auto& model = keyringModel();
            EXPECT_FALSE(model.alert()) << model.alert()->message;
            EXPECT_THAT(model.library().projects(), ElementsAre("shared", "web"));
            EXPECT_THAT(loadedIDs(), ElementsAre("shared/SHARED_KEY", "web/API_KEY"));
            ASSERT_EQ(model.library().unreadableItems().size(), 2u);
            EXPECT_EQ(model.library().unreadableItems().back().reason,
                      UnreadableItem::Reason::attributesUnreadable);

            model.deletionArea().moveUnreadableToRecentlyDeleted(model.library().unreadableItems());
            EXPECT_FALSE(model.alert()) << model.alert()->message;
            EXPECT_THAT(keptValues(), ElementsAre("blank"));
            ASSERT_EQ(model.library().unreadableItems().size(), 1u);
            EXPECT_EQ(model.library().unreadableItems().front().reason,
                      UnreadableItem::Reason::attributesUnreadable);
            EXPECT_THAT(loadedIDs(), ElementsAre("shared/SHARED_KEY", "web/API_KEY"));

            ASSERT_NO_FATAL_FAILURE(clearAnotherProgramsItems());
            SafeStore safe{keyring, [] { return Date::fromUnix(0); }};
            safe.deleteAllNow(safe.recentlyDeleted());
        }
    }
}

// An item without the account attribute has no name, as one whose account is empty: it is listed
// as unreadable, and moves to Recently Deleted with its value kept.
TEST_F(AppModelUnreadableItems, AnItemWithoutAnAccountIsUnreadableToo) {
    // An attribute of its own, or the keyring would take it for a replacement of the others.
    auto attributes = testsupport::foreignAttributes(
        keyring->scope().accessGroup, keyring->service("web"), "", {{"written-by", "a"}});
    attributes.erase("account");
    ASSERT_EQ(testsupport::storeForeignItem(attributes, "nameless"), 0);
    auto& model = keyringModel();
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY"));
    ASSERT_EQ(model.library().unreadableItems().size(), 1u);
    EXPECT_EQ(model.library().unreadableItems().front().reason, UnreadableItem::Reason::noName);

    model.deletionArea().moveUnreadableToRecentlyDeleted(model.library().unreadableItems());

    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_THAT(model.library().unreadableItems(), IsEmpty());
    EXPECT_THAT(keptValues(), ElementsAre("nameless"));
    EXPECT_THAT(keyring->unreadableItems(), IsEmpty());
}

// Renaming a project would rewrite every item of it, one whose attributes can't be read too,
// without knowing them: the rename is refused with what stops it, on a keyring that is available,
// and nothing changes.
TEST_F(AppModelUnreadableItems, RenamingAProjectThatHoldsAnItemThatCantBeReadSaysWhatStopsIt) {
    const UnreadableAttributes cases[] = {
        {"account", {{"account", "TOKEN\uFFFE"}}},
        {"generic", {{"generic", "{\"kind\":\"text\",\"note\":\"\uFDD0\"}"}}},
        {"another attribute", {{"origin", "\U0010FFFF"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(writeForeignWith("web", c.changed));
        auto& model = keyringModel();
        model.selection().setSelectedProject("web");
        ASSERT_FALSE(model.alert()) << model.alert()->message;

        model.editingArea().renameProject("web", "site");

        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->message,
                  "web holds a keyring item that can't be read, so it can't be renamed. Nothing "
                  "was changed. Another program stored characters in that item's details that the "
                  "keyring can't pass on; remove the item with the program that stored it, then "
                  "try again.");
        EXPECT_THAT(model.library().projects(), ElementsAre("shared", "web"));
        EXPECT_EQ(model.selection().selectedProject(), "web");
        EXPECT_THAT(loadedIDs(), ElementsAre("web/API_KEY"));
        EXPECT_EQ(toString(keyring->secret("web", "API_KEY")->value), "mine");
        EXPECT_EQ(keyring->unreadableItems().size(), 1u);

        ASSERT_NO_FATAL_FAILURE(clearAnotherProgramsItems());
    }
}

} // namespace
} // namespace orrindel
