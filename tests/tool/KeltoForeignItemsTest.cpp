// Items that another program stored among Orrindel's: under a service whose rest the project rule
// refuses or that holds no named item, and with text in its attributes or label that this
// program's bus connection refuses (a Unicode noncharacter). The tool in this process, on the
// session's real keyring in a scope of its own: there the items reach no other test's runs,
// listings and backups.

#include "KeyringTool.h"

#include "tests/support/ForeignItem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// "web" with TOKEN and "shared" with SHARED_KEY.
class KeltoForeignItems : public KeyringTool {
  protected:
    void SetUp() override {
        seed({"web"}, {textSecret("web", "TOKEN", "web-token-1"),
                       textSecret("shared", "SHARED_KEY", "shared-key-1")});
    }

    // Stores an item of the project as another program would: the store's layout with `changed`
    // over it (FOREIGN, with its own details), and `label`.
    void writeForeign(const std::string& project, const std::map<std::string, std::string>& changed,
                      const std::string& label = "Another program's item") {
        auto attributes = testsupport::foreignAttributes(
            store.scope().accessGroup, store.service(project), "FOREIGN",
            {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
        for (const auto& [name, text] : changed)
            attributes[name] = text;
        ASSERT_EQ(testsupport::storeForeignItem(attributes, "foreign-value-1", label), 0);
    }
};

// A project that the list of projects leaves out is unknown to runs and listings of its
// variables, though its service holds items: one whose name the project rule refuses, and one
// whose only item has no name. The listing of projects names both items as left out.
TEST_F(KeltoForeignItems, AProjectTheListLeavesOutIsUnknown) {
    writeForeign("Bad_Name", {{"account", "TOKEN"}});
    writeForeign("nameless", {{"account", ""}});
    for (const std::string project : {"Bad_Name", "nameless"}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{project, "printenv", "TOKEN"},
              {"list", project},
              {"list", project, "--json"}}) {
            SCOPED_TRACE(command[0] + " " + command[1]);
            EXPECT_EQ(run(command), 2);
            EXPECT_EQ(out, "");
            EXPECT_EQ(err, "kelto: no project \"" + project + "\". Projects: shared, web\n");
        }
    }
    EXPECT_EQ(run({"list"}), 0);
    EXPECT_EQ(out, "shared  1\nweb     1\n");
    EXPECT_EQ(err, "kelto: left out 2 keyring items that no project and name lead to "
                   "(Bad_Name/TOKEN and nameless/(no name)); Orrindel lists them as unreadable.\n");
}

// A Unicode noncharacter in any attribute of an item that another program stored: every run and
// listing reads the rest and names that item as left out. One in the label alone keeps the item
// readable, as it is read without its label.
TEST_F(KeltoForeignItems, AnItemWhoseAttributesCantBeReadIsLeftOutAndTheRestRead) {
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

// An item of the project's or of "shared" without a name, its account empty or missing, stands for
// no variable: every read of the project's variables (its listing, as text and JSON, a run, and
// for the project's own item its example) tells of it in the words of the listing of projects,
// and reads the rest.
TEST_F(KeltoForeignItems, AnItemWithoutANameIsToldOfByEveryReadOfItsProject) {
    const struct Account {
        const char* what;
        std::optional<std::string> account;
    } accounts[] = {{"an empty account", ""}, {"no account", std::nullopt}};
    for (const std::string project : {"web", "shared"}) {
        for (const auto& account : accounts) {
            SCOPED_TRACE(project + ", " + account.what);
            auto attributes = testsupport::foreignAttributes(
                store.scope().accessGroup, store.service(project), "",
                {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
            if (account.account)
                attributes["account"] = *account.account;
            else
                attributes.erase("account");
            ASSERT_EQ(testsupport::storeForeignItem(attributes, "nameless-value-1"), 0);

            const std::string notice =
                "kelto: left out 1 keyring item that no project and name lead to (" + project +
                "/(no name)); Orrindel lists it as unreadable.\n";
            EXPECT_EQ(run({"list"}), 0) << err;
            EXPECT_EQ(out, "shared  1\nweb     1\n");
            EXPECT_EQ(err, notice) << "the listing of projects";

            EXPECT_EQ(run({"list", "web"}), 0) << err;
            EXPECT_EQ(out, "SHARED_KEY  text  (shared)\nTOKEN       text\n");
            EXPECT_EQ(err, notice) << "the listing of web";
            EXPECT_EQ(run({"list", "web", "--json"}), 0) << err;
            EXPECT_NE(out.find("\"TOKEN\""), std::string::npos) << out;
            EXPECT_EQ(err, notice) << "the listing of web as JSON";

            const auto values = folder.path / "values";
            EXPECT_EQ(
                run({"web", "sh", "-c",
                     "printf '%s|%s' \"$TOKEN\" \"$SHARED_KEY\" > '" + values.string() + "'"}),
                0)
                << err;
            EXPECT_EQ(readWhole(values), "web-token-1|shared-key-1");
            EXPECT_EQ(err, notice) << "the run";

            const auto example = folder.path / "example.env";
            std::filesystem::remove(example);
            EXPECT_EQ(run({"export", "web", example.string(), "--example"}), 0) << err;
            EXPECT_NE(readWhole(example).find("\nTOKEN=\n"), std::string::npos);
            // The example holds the project's own secrets only.
            EXPECT_EQ(err, project == "web" ? notice : "") << "the example";

            ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                      {"accessGroup", store.scope().accessGroup}}),
                      0);
        }
    }
}

} // namespace
