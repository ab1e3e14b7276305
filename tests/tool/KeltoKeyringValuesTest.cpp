// Values that one run can't pass on, in a project and in "shared": a value another program stored
// with a content type the bus refuses to carry (KeePassXC keeps it), and a text value that the
// environment can't carry. Each is left out alone, with a notice, and the rest runs. The tool in
// this process, running real commands, on the session's real keyring in a scope of its own.

#include "KeyringTool.h"

#include "tests/support/ForeignItem.h"
#include "tests/support/ForeignValue.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// "web" with GOOD_1 and "shared" with GOOD_2.
class KeltoKeyringValues : public KeyringTool {
  protected:
    void SetUp() override {
        seed({"web"},
             {textSecret("web", "GOOD_1", "good-one"), textSecret("shared", "GOOD_2", "good-two")});
    }

    // What a run of `web` passes on: GOOD_1, GOOD_2 and ODD, as "name=value" separated by "|".
    std::string runWeb(std::vector<std::string> options = {}) {
        const auto values = folder.path / "values";
        std::filesystem::remove(values);
        options.insert(options.begin(), "web");
        for (const char* word :
             {"sh", "-c",
              "printf 'GOOD_1=%s|GOOD_2=%s|ODD=%s' \"$GOOD_1\" \"$GOOD_2\" \"$ODD\" > \"$0\""})
            options.push_back(word);
        options.push_back(values.string());
        status = run(options);
        return std::filesystem::exists(values) ? readWhole(values) : "(no run)";
    }

    int status = -1;
};

// An item whose value comes with a content type that holds a noncharacter: the keyring that keeps
// it answers a request for that value with text the bus refuses. KeePassXC also gives the content
// type among the item's attributes, so that not even its name can be read. Listings, runs and
// examples read the rest and name the item as left out; the notice says where it is.
TEST_F(KeltoKeyringValues, AValueTheBusRefusesIsLeftOutAndTheRestRead) {
    for (const std::string project : {"web", "shared"}) {
        SCOPED_TRACE(project);
        auto attributes = testsupport::foreignAttributes(
            store.scope().accessGroup, store.service(project), "ODD",
            {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
        ASSERT_EQ(testsupport::storeForeignValue(attributes, "odd-value", "text/plain\uFFFE"), "");
        // A keyring that doesn't keep the content type (gnome-keyring) gives the value as any.
        std::vector<UnreadableItem> told;
        store.setUnreadableNotice([&](const std::vector<UnreadableItem>& items) {
            told.insert(told.end(), items.begin(), items.end());
        });
        const auto lists = store.secretsOf({"web", "shared"});
        const bool kept = !told.empty();
        store.setUnreadableNotice({});
        const std::string notice =
            kept ? "kelto: left out 1 keyring item that no project and name lead to (" + project +
                       "/(unreadable)); Orrindel lists it as unreadable.\n"
                 : "";
        EXPECT_EQ(lists[0].size() + lists[1].size(), kept ? 2u : 3u);

        EXPECT_EQ(runWeb(),
                  std::string("GOOD_1=good-one|GOOD_2=good-two|ODD=") + (kept ? "" : "odd-value"));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, notice);

        EXPECT_EQ(run({"list", "web"}), 0) << err;
        const std::string oddRow = kept                  ? ""
                                   : project == "shared" ? "ODD     text  (shared)\n"
                                                         : "ODD     text\n";
        EXPECT_EQ(out, "GOOD_1  text\nGOOD_2  text  (shared)\n" + oddRow);
        EXPECT_EQ(err, notice);

        EXPECT_EQ(run({"export", "web", "web.env", "--example"}), 0) << err;
        // The example holds the project's own names.
        EXPECT_EQ(out, project == "web" && !kept ? "Wrote web.env with 2 keys for web.\n"
                                                 : "Wrote web.env with 1 key for web.\n");
        EXPECT_EQ(err, project == "web" ? notice : "");
        std::filesystem::remove(folder.path / "web.env");

        ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                  {"accessGroup", store.scope().accessGroup}}),
                  0);
    }
}

// An item whose attributes the bus refuses to carry (a noncharacter in one of them, or in its
// value's content type where the keyring gives that among them, as KeePassXC does) has no name
// that a read gives, but a search by project and name still finds it. The name it holds is its
// project's: neither the value "shared" has for it nor the one kelto was started with reaches the
// command, the listings leave it out, and the notice names it. An item the keyring reads gives
// its value as any.
TEST_F(KeltoKeyringValues, AnItemWhoseAttributesCantBeReadKeepsItsName) {
    environment["ODD"] = "from-parent";
    const struct Case {
        const char* what;
        bool contentType;
        std::string project;
        bool sharedOdd;
    } cases[] = {
        {"an attribute, over shared", false, "web", true},
        {"an attribute, over the environment", false, "web", false},
        {"an attribute of shared's, over the environment", false, "shared", false},
        {"the content type, over shared", true, "web", true},
        {"the content type, over the environment", true, "web", false},
        {"the content type of shared's, over the environment", true, "shared", false},
    };
    int unreadable = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto attributes = testsupport::foreignAttributes(
            store.scope().accessGroup, store.service(c.project), "ODD",
            {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
        if (c.contentType) {
            ASSERT_EQ(testsupport::storeForeignValue(attributes, "odd-value", "text/plain\uFFFE"),
                      "");
        } else {
            attributes["origin"] = "\U0001FFFE";
            ASSERT_EQ(testsupport::storeForeignItem(attributes, "odd-value"), 0);
        }
        if (c.sharedOdd)
            store.saveSecret(textSecret("shared", "ODD", "odd-shared"));
        std::vector<UnreadableItem> told;
        store.setUnreadableNotice([&](const std::vector<UnreadableItem>& items) {
            told.insert(told.end(), items.begin(), items.end());
        });
        store.secretsOf({"web", "shared"});
        store.setUnreadableNotice({});
        const bool read = told.empty();
        unreadable += read ? 0 : 1;
        const std::string notice =
            read ? ""
                 : "kelto: left out 1 secret whose value couldn't be read (" + c.project +
                       "/ODD); another program stored it in a form the keyring can't hand "
                       "over.\n";

        EXPECT_EQ(runWeb(),
                  std::string("GOOD_1=good-one|GOOD_2=good-two|ODD=") + (read ? "odd-value" : ""));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, notice);

        EXPECT_EQ(run({"list", "web"}), 0) << err;
        const std::string oddRow = !read                   ? ""
                                   : c.project == "shared" ? "ODD     text  (shared)\n"
                                   : c.sharedOdd           ? "ODD     text  (overrides shared)\n"
                                                           : "ODD     text\n";
        EXPECT_EQ(out, "GOOD_1  text\nGOOD_2  text  (shared)\n" + oddRow);
        EXPECT_EQ(err, notice);

        EXPECT_EQ(run({"list", "web", "--json"}), 0) << err;
        EXPECT_EQ(out.find("\"ODD\"") != std::string::npos, read) << out;
        EXPECT_EQ(err, notice);

        if (c.sharedOdd)
            store.deleteSecret("shared", "ODD");
        ASSERT_EQ(testsupport::clearForeignItems({{"written-by", "another program"},
                                                  {"accessGroup", store.scope().accessGroup}}),
                  0);
    }
    // Every keyring keeps one of the two kinds, so that this is tested on each.
    EXPECT_GT(unreadable, 0);
}

// A text value holding a NUL byte, or larger than the kernel takes for one variable, is left out
// of the run with why, wherever it is stored; the rest runs, also a --require of the others. A
// --require that names it fails as for a missing secret. A file secret passes as its path. The
// size that counts is that of the text the command gets, where each byte that isn't UTF-8 becomes
// U+FFFD, three bytes: the notice gives it. The ODD that kelto was started with doesn't reach the
// command in place of the one left out.
TEST_F(KeltoKeyringValues, AValueTheEnvironmentCantCarryIsLeftOutOfTheRun) {
    environment["ODD"] = "from-parent";
    const std::size_t pages = 32 * sysconf(_SC_PAGESIZE);
    const std::string limit = ", with its name more than the " + std::to_string(pages / 1024) +
                              " KiB the kernel takes for one variable";
    // As many bytes that aren't UTF-8 as fit as text with "ODD=" and the NUL.
    const std::size_t notUtf8Fits = (pages - 5) / 3;
    auto grouped = [](std::size_t n) {
        std::string digits = std::to_string(n);
        for (std::size_t at = digits.size(); at > 3; at -= 3)
            digits.insert(at - 3, ",");
        return digits;
    };
    const struct Case {
        const char* what;
        std::string value;
        std::string why;
    } cases[] = {
        {"a NUL byte", std::string("before\0after", 12), "ODD holds a NUL byte"},
        {"200 kB", std::string(200'000, 'x'), "ODD is 200,000 bytes" + limit},
        // "ODD=" and the NUL take the rest of the 32 pages.
        {"one byte too many", std::string(pages - 4, 'y'),
         "ODD is " + grouped(pages - 4) + " bytes" + limit},
        {"50,000 bytes that aren't UTF-8", std::string(50'000, '\xff'),
         "ODD is 150,000 bytes as text" + limit},
        {"one byte that isn't UTF-8 too many", std::string(notUtf8Fits + 1, '\xff'),
         "ODD is " + grouped(3 * (notUtf8Fits + 1)) + " bytes as text" + limit},
    };
    for (const std::string project : {"web", "shared"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(project + ", " + c.what);
            store.saveSecret(textSecret(project, "ODD", c.value));
            const std::string notice =
                "kelto: left out 1 secret whose value an environment variable can't carry (" +
                c.why + "); make it a file secret in Orrindel.\n";

            EXPECT_EQ(runWeb(), "GOOD_1=good-one|GOOD_2=good-two|ODD=");
            EXPECT_EQ(status, 0);
            EXPECT_EQ(err, notice);

            EXPECT_EQ(runWeb({"--require", "GOOD_1,GOOD_2"}),
                      "GOOD_1=good-one|GOOD_2=good-two|ODD=");
            EXPECT_EQ(status, 0);

            EXPECT_EQ(runWeb({"--require", "GOOD_1,ODD"}), "(no run)");
            EXPECT_EQ(status, 3);
            EXPECT_EQ(err, notice + "kelto: web is missing ODD. Add it in Orrindel.\n");

            store.deleteSecret(project, "ODD");
        }
    }
    // The largest value that fits runs as given, also as text; so does a file secret of any size.
    const std::string fits(pages - 5, 'z');
    store.saveSecret(textSecret("web", "ODD", fits));
    EXPECT_EQ(runWeb(), "GOOD_1=good-one|GOOD_2=good-two|ODD=" + fits);
    EXPECT_EQ(err, "");
    store.saveSecret(textSecret("web", "ODD", std::string(notUtf8Fits, '\xff')));
    std::string replaced;
    for (std::size_t i = 0; i < notUtf8Fits; ++i)
        replaced += "\xEF\xBF\xBD";
    EXPECT_EQ(runWeb(), "GOOD_1=good-one|GOOD_2=good-two|ODD=" + replaced);
    EXPECT_EQ(err, "");
    store.saveSecret(fileSecret("shared", "ODD", std::string(200'000, '\0'), "odd.bin"));
    store.deleteSecret("web", "ODD");
    const auto size = folder.path / "size";
    EXPECT_EQ(run({"web", "sh", "-c", "wc -c < \"$ODD\" > \"$0\"", size.string()}), 0) << err;
    EXPECT_EQ(readWhole(size), "200000\n");
    EXPECT_EQ(err, "");
}

} // namespace
