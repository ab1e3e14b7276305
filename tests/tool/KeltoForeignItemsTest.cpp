// Items that another program stored among Orrindel's: under a service whose rest the project rule
// refuses or that holds no named item. The built kelto on the session's real keyring.

#include "KeltoProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "tests/support/ForeignItem.h"

#include <gtest/gtest.h>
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

} // namespace
