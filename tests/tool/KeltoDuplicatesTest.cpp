/*
 * Runs the real tool as a separate process against a keyring where one project holds two items
 * with the same name. The fixture saves the project's secrets first and adds the foreign item
 * afterwards, and this order decides which value has to win. The tests then look at a run, a JSON
 * listing and a mistyped project name, comparing the notice about the duplicate as well as the
 * output. Without a usable keyring the setup may skip the tests.
 */
#include "KeltoProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "tests/support/ForeignItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// A project of the test namespace in which another program wrote a second API_KEY after the
// one Orrindel saved.
class KeltoDuplicates : public ::testing::Test {
  protected:
    // The process number keeps test programs running at the same time apart in the one keyring
    // they share.
    const std::string project = "kelto-duplicates-" + std::to_string(::getpid());
    const std::string service = "orrindel-test." + project;

    void SetUp() override {
        seedKeyringOrSkip(project, {textSecret(project, "API_KEY", "first-value-1"),
                                    textSecret(project, "OTHER", "other-value-1")});
        // A skip or a fatal failure inside a helper leaves just the helper, so it has to be asked
        // for here before the setup goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Same service and account as the saved API_KEY, with one more attribute that makes this a
        // second item instead of a new value for the first.
        auto attributes = testsupport::foreignAttributes(KeychainScope{}.accessGroup, service,
                                                         "API_KEY", {{"written-by", "another"}});
        ASSERT_EQ(testsupport::storeForeignItem(attributes, "second-value-2"), 0);
    }

    // Also runs after a skipped or failed setup. The query gives the service without an account,
    // because the two API_KEY items could not be told apart by name.
    void TearDown() override {
        SecretServiceKeychain keychain(KeychainScope{.synchronizable = false},
                                       runtimeFolder(KeltoProcess::environment()) / "keyring.lock");
        keychain.remove({service, std::nullopt});
    }

    // The complete error output. Comparing for equality, as the tests do, also fails when the
    // notice is printed twice or something is added.
    std::string notice() const {
        return "kelto: " + project +
               " holds more than one keyring item named API_KEY; using the one the keyring "
               "created first. Orrindel lists the others as unreadable.\n";
    }
};

TEST_F(KeltoDuplicates, ARunUsesTheItemWrittenFirstAndSaysSoOnce) {
    KeltoProcess p;
    // The shell prints both variables with a bar between them, which shows the value chosen for
    // API_KEY and that the duplicate does not disturb OTHER.
    EXPECT_EQ(p.run({project, "sh", "-c", "printf '%s|%s' \"$API_KEY\" \"$OTHER\""}), 0) << p.err();
    EXPECT_EQ(p.out(), "first-value-1|other-value-1");
    EXPECT_EQ(p.err(), notice());
}

TEST_F(KeltoDuplicates, AListingNamesTheSecretOnceWithoutOverridingShared) {
    KeltoProcess p;
    ASSERT_EQ(p.run({"list", project, "--json"}), 0) << p.err();
    auto listing = nlohmann::json::parse(p.out(), nullptr, false);
    ASSERT_TRUE(listing.is_object()) << p.out();
    std::vector<std::string> names;
    // A row carries "overrides" when it stands in for another variable. The second API_KEY must
    // not be mistaken for such a case, and the list of names compared below would show it if it
    // appeared as a row of its own.
    for (const auto& row : listing["variables"]) {
        names.push_back(row["name"].get<std::string>());
        EXPECT_FALSE(row.contains("overrides")) << row.dump();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"API_KEY", "OTHER"}));
    EXPECT_EQ(p.err(), notice());
}

// A mistyped project name is answered with the list of projects alone; the duplicate in another
// project is told when that project is used.
TEST_F(KeltoDuplicates, AMistypedProjectIsNotAnsweredWithAnotherProjectsDuplicates) {
    KeltoProcess p;
    // The real project's name is part of the mistyped one, so the sentence that starts the message
    // contains it in either case. What matters is that the words of the duplicate notice are
    // absent.
    EXPECT_EQ(p.run({project + "-typo", "true"}), 2);
    EXPECT_TRUE(p.err().starts_with("kelto: no project \"" + project + "-typo\". Projects: "))
        << p.err();
    EXPECT_NE(p.err().find(project), std::string::npos) << p.err();
    EXPECT_EQ(p.err().find("more than one"), std::string::npos) << p.err();
}

} // namespace
