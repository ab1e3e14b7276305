// What another program stored in the keyring, as the application meets it: a name whose service
// holds only an item without a name, and a value that comes with text the bus refuses to carry.
// On the session's real keyring (KeePassXC too), in a scope of the test's own.

#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/transfer/ProjectExport.h"
#include "tests/app/support/KeyringModelFixture.h"
#include "tests/support/ForeignItem.h"
#include "tests/support/ForeignValue.h"

#include <gmock/gmock.h>

namespace orrindel {
namespace {

using ::testing::ElementsAre;

class AppModelKeyringItems : public testing::KeyringModelFixture {
  protected:
    std::map<std::string, std::string> foreign(const std::string& project,
                                               const std::string& account) {
        return testsupport::foreignAttributes(keyring->scope().accessGroup,
                                              keyring->service(project), account,
                                              {{"written-by", "another program"}});
    }

    const SecretSummary& listed(const std::string& id) const {
        for (const auto& summary : model->library().allSummaries())
            if (summary.id() == id)
                return summary;
        throw std::runtime_error(id + " isn't listed");
    }
};

// The list of projects doesn't show "ghost", so New Project makes it; the other program's item
// stays where it is, listed as unreadable.
TEST_F(AppModelKeyringItems, NewProjectTakesANameTheListDoesntShow) {
    ASSERT_EQ(testsupport::storeForeignItem(foreign("ghost", ""), "theirs"), 0);
    auto& model = keyringModel();
    ASSERT_THAT(model.library().projects(), ElementsAre("shared", "web"));

    EXPECT_EQ(model.createProjectFromSheet("ghost"), std::nullopt);

    EXPECT_THAT(model.library().projects(), ElementsAre("shared", "ghost", "web"));
    ASSERT_EQ(model.library().unreadableItems().size(), 1u);
    EXPECT_EQ(model.library().unreadableItems()[0].attributes.service, keyring->service("ghost"));
    EXPECT_EQ(model.library().unreadableItems()[0].reason, UnreadableItem::Reason::noName);
    auto theirs = keyring->rawItem(keyring->service("ghost"), "");
    ASSERT_TRUE(theirs);
    EXPECT_EQ(toString(theirs->value), "theirs");
    EXPECT_EQ(model.createProjectFromSheet("ghost"), "A project named ghost already exists.");
}

// A value another program stored with a content type that holds a noncharacter. A keyring that
// keeps the type (KeePassXC) answers for the item with text the bus refuses: the library lists it
// as unreadable, and every other value reads, also in an export of its project. One that doesn't
// keep the type (gnome-keyring) gives the item as any other.
TEST_F(AppModelKeyringItems, AnItemWhoseValueTheBusRefusesIsUnreadableAndTheRestRead) {
    for (const std::string project : {"web", "shared"}) {
        SCOPED_TRACE(project);
        ASSERT_EQ(testsupport::storeForeignValue(foreign(project, "ODD"), "odd-value",
                                                 "text/plain\uFFFE"),
                  "");
        auto& model = keyringModel();
        EXPECT_FALSE(model.alert()) << model.alert()->message;
        const bool kept = !model.library().unreadableItems().empty();
        if (kept)
            EXPECT_EQ(model.library().unreadableItems()[0].reason,
                      UnreadableItem::Reason::attributesUnreadable);
        else
            EXPECT_NO_THROW(listed(project + "/ODD"));
        EXPECT_EQ(model.editingArea().secretValue(listed("web/API_KEY")), toBytes("mine"));

        const auto exported =
            ProjectExport::render(*keyring, project, EnvExportKind::values, Date::fromUnix(0));
        EXPECT_EQ(exported.text().find("API_KEY=mine") != std::string::npos, project == "web");
        EXPECT_EQ(exported.text().find("ODD=odd-value") != std::string::npos, !kept);
        EXPECT_FALSE(model.alert()) << model.alert()->message;

        ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                  {"accessGroup", keyring->scope().accessGroup}}),
                  0);
    }
}

} // namespace
} // namespace orrindel
