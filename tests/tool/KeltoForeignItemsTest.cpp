// Items that another program stored among Orrindel's: under a service whose rest the project rule
// refuses or that holds no named item, and with text in its attributes or label that this
// program's bus connection refuses (a Unicode noncharacter). On the session's real keyring: the
// built kelto, and the tool in this process on a keyring scope of its own where the item would
// otherwise reach every other test's runs.

#include "KeltoProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "tests/platform/TestKeychain.h"
#include "tests/support/ForeignItem.h"

#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::test;

namespace {

class KeltoForeignItems : public ::testing::Test {
  protected:
    const std::string tag = std::to_string(::getpid());
    // The project Orrindel made, with TOKEN.
    const std::string web = "kelto-foreign-" + tag;
    // Every item written here carries it, so that all go when the test ends: also one whose text
    // this program's bus connection refuses.
    const std::string mark = "kelto-foreign-items-" + tag;

    void SetUp() override { seedKeyringOrSkip(web, {textSecret(web, "TOKEN", "web-token-1")}); }

    void TearDown() override {
        testsupport::clearForeignItems({{"written-by", mark}});
        SecretServiceKeychain keychain(KeychainScope{.synchronizable = false},
                                       runtimeFolder(KeltoProcess::environment()) / "keyring.lock");
        keychain.remove({service(web), std::nullopt});
    }

    static std::string service(const std::string& project) { return "orrindel-test." + project; }

    void writeForeign(const std::string& project, const std::string& account,
                      const std::string& value) {
        auto attributes = testsupport::foreignAttributes(
            KeychainScope{}.accessGroup, service(project), account, {{"written-by", mark}});
        ASSERT_EQ(testsupport::storeForeignItem(attributes, value), 0);
    }
};

// A project that the list of projects leaves out is unknown to runs and listings of its
// variables, though its service holds items: one whose name the project rule refuses, and one
// whose only item has no name.
TEST_F(KeltoForeignItems, AProjectTheListLeavesOutIsUnknown) {
    const std::string bad = "Bad_Name-" + tag;
    const std::string nameless = "nameless-" + tag;
    writeForeign(bad, "TOKEN", "bad-token-1");
    writeForeign(nameless, "", "nameless-token-1");

    for (const std::string& project : {bad, nameless}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{project, "printenv", "TOKEN"},
              {"list", project},
              {"list", project, "--json"}}) {
            SCOPED_TRACE(command[0] + " " + command[1]);
            KeltoProcess p;
            EXPECT_EQ(p.run(command), 2);
            EXPECT_EQ(p.out(), "");
            const std::string said = "kelto: no project \"" + project + "\". Projects: shared, ";
            ASSERT_TRUE(p.err().starts_with(said)) << p.err();
            const std::string projects = p.err().substr(said.size());
            EXPECT_NE(projects.find(web), std::string::npos) << p.err();
            EXPECT_EQ(projects.find(project), std::string::npos) << p.err();
        }
    }

    // The listing of projects names both items as left out.
    KeltoProcess list;
    ASSERT_EQ(list.run({"list"}), 0) << list.err();
    EXPECT_NE(list.err().find(bad + "/TOKEN"), std::string::npos) << list.err();
    EXPECT_NE(list.err().find(nameless + "/(no name)"), std::string::npos) << list.err();
}

// The tool over a keychain store of a scope of its own: "web" with TOKEN and "shared" with
// SHARED_KEY, writing into strings.
class KeltoUnreadableItems : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            store.createProject("web");
            store.saveSecret(textSecret("web", "TOKEN", "web-token-1"));
            store.saveSecret(textSecret("shared", "SHARED_KEY", "shared-key-1"));
        } catch (const StoreError& error) {
            ORRINDEL_KEYRING_MISSING("seeding failed: " + error.message());
        }
    }

    int run(const std::vector<std::string>& arguments) {
        out.clear();
        err.clear();
        Kelto tool(
            store, {{"PATH", "/usr/bin:/bin"}}, FileMaterializer((folder.path / "runs").string()),
            [this](std::string_view text) { out += text; },
            [this](std::string_view text) { err += text; });
        tool.currentDirectory = folder.path;
        return tool.run(arguments);
    }

    // Stores an item of the project as another program would: the store's layout with `changed`
    // over it (FOREIGN, with its own details), and `label`.
    void writeForeign(const std::string& project, const std::map<std::string, std::string>& changed,
                      const std::string& label) {
        auto attributes = testsupport::foreignAttributes(
            store.scope().accessGroup, store.service(project), "FOREIGN",
            {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
        for (const auto& [name, text] : changed)
            attributes[name] = text;
        ASSERT_EQ(testsupport::storeForeignItem(attributes, "foreign-value-1", label), 0);
    }

    orrindel::testing::TestKeychainStore store;
    TemporaryFolder folder;
    std::string out;
    std::string err;
};

// A Unicode noncharacter in any attribute of an item that another program stored: every run and
// listing reads the rest and names that item as left out. One in the label alone keeps the item
// readable, as it is read without its label.
TEST_F(KeltoUnreadableItems, AnItemWhoseAttributesCantBeReadIsLeftOutAndTheRestRead) {
    const struct Case {
        const char* where;
        std::map<std::string, std::string> changed;
        std::string label = "Another program's item";
        // A read of its project's service finds it; else only a read of every item does.
        bool inItsService = true;
        // Its attributes read: the item is a secret like any other.
        bool readable = false;
    } cases[] = {
        {"account U+FFFE", {{"account", "FOREIGN\uFFFE"}}},
        {"account U+FFFF", {{"account", "\uFFFFFOREIGN"}}},
        {"generic U+FDD0", {{"generic", "{\"kind\":\"text\",\"note\":\"\uFDD0\"}"}}},
        {"generic U+FDEF", {{"generic", "{\"kind\":\"text\",\"note\":\"x\uFDEFy\"}"}}},
        {"another attribute U+1FFFE", {{"origin", "\U0001FFFE"}}},
        {"another attribute U+10FFFF", {{"origin", "tail\U0010FFFF"}}},
        {"service U+FFFE", {{"service", "orrindel-test.PROJECT\uFFFE"}}, {}, false},
        {"label U+FFFF", {}, "Another program's item \uFFFF", true, true},
    };
    for (const std::string project : {"web", "shared"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(project + ", " + c.where);
            auto changed = c.changed;
            if (auto service = changed.find("service"); service != changed.end())
                service->second.replace(service->second.find("PROJECT"), 7, project);
            writeForeign(project, changed, c.label);

            const std::string notice =
                "kelto: left out 1 keyring item that no project and name lead to (" + project +
                "/(unreadable)); Orrindel lists it as unreadable.\n";
            const std::string projectNotice = c.inItsService && !c.readable ? notice : "";
            const int inWeb = project == "web" && c.readable ? 1 : 0;
            const int inShared = project == "shared" && c.readable ? 1 : 0;

            EXPECT_EQ(run({"list"}), 0) << err;
            EXPECT_EQ(out, "shared  " + std::to_string(1 + inShared) + "\nweb     " +
                               std::to_string(1 + inWeb) + "\n");
            EXPECT_EQ(err, c.readable ? ""
                                      : "kelto: left out 1 keyring item that no project and name "
                                        "lead to (an unreadable item); Orrindel lists it as "
                                        "unreadable.\n");

            EXPECT_EQ(run({"list", "web"}), 0) << err;
            const std::string foreignRow = !c.readable           ? ""
                                           : project == "shared" ? "FOREIGN     text  (shared)\n"
                                                                 : "FOREIGN     text\n";
            EXPECT_EQ(out, foreignRow + "SHARED_KEY  text  (shared)\nTOKEN       text\n");
            EXPECT_EQ(err, projectNotice);

            const auto values = folder.path / "values";
            EXPECT_EQ(run({"web", "sh", "-c",
                           "printf '%s|%s|%s' \"$TOKEN\" \"$SHARED_KEY\" \"$FOREIGN\" > '" +
                               values.string() + "'"}),
                      0)
                << err;
            EXPECT_EQ(readWhole(values), std::string("web-token-1|shared-key-1|") +
                                             (c.readable ? "foreign-value-1" : ""));
            EXPECT_EQ(err, projectNotice);

            ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                      {"accessGroup", store.scope().accessGroup}}),
                      0);
        }
    }
}

} // namespace
