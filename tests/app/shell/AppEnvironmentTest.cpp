/*
 * Checks which folders, settings file and password service AppEnvironment::make() chooses from a
 * map of environment variables. The fixture points those variables into a temporary folder, so the
 * tests stay out of the user's own files. Only the namespace "test" moves the home and the backups
 * into a private runtime folder, which make() creates or, if others can reach it, refuses.
 */
#include "app/shell/AppEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

class AppEnvironmentFolders : public ::testing::Test {
  protected:
    // Without a value the namespace variable is left out altogether, which is a different case
    // from an empty one. The runtime folder is only named here; a test that needs it has to create
    // it first.
    AppEnvironment::Environment environment(std::optional<std::string> ns) const {
        AppEnvironment::Environment env = {
            {"HOME", root() + "/home"},
            {"XDG_CONFIG_HOME", root() + "/config"},
            {"XDG_RUNTIME_DIR", root() + "/run"},
        };
        if (ns)
            env["ORRINDEL_NAMESPACE"] = *ns;
        return env;
    }
    std::string root() const { return folder.path().toStdString(); }
    QTemporaryDir folder;
};

TEST_F(AppEnvironmentFolders, OnlyExactlyTestIsTheTestNamespace) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false},        {"TEST", false},
        {"test ", false},      {"default", false}, {"test", true}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(AppEnvironment::testNamespaceIn(environment(value)), expected)
            << value.value_or("(unset)");
}

TEST_F(AppEnvironmentFolders, OutsideTheTestNamespaceTheUsersOwnPlaces) {
    auto made = AppEnvironment::make(environment(std::nullopt));
    EXPECT_FALSE(made.isTestNamespace);
    EXPECT_EQ(made.home, fs::path(root() + "/home"));
    EXPECT_EQ(made.defaults->fileName().toStdString(), root() + "/config/Orrindel/Orrindel.ini");
    // The map has no XDG_DATA_HOME, so the history goes under the home folder's .local/share.
    EXPECT_EQ(made.history.root, fs::path(root() + "/home/.local/share/Orrindel/File History"));
    EXPECT_FALSE(made.backupFolder);
}

TEST_F(AppEnvironmentFolders, TheTestNamespaceLivesInThePrivateRuntimeFolder) {
    ASSERT_EQ(::mkdir((root() + "/run").c_str(), 0700), 0);
    auto made = AppEnvironment::make(environment("test"));
    EXPECT_TRUE(made.isTestNamespace);
    const fs::path run = root() + "/run/orrindel";
    EXPECT_EQ(made.home, run / "Orrindel Test Home");
    EXPECT_EQ(made.backupFolder, run / "Orrindel Test Backups");
    EXPECT_EQ(made.history.root, run / "Orrindel Test Home/.local/share/Orrindel/File History");
    EXPECT_EQ(made.defaults->fileName().toStdString(),
              root() + "/config/Orrindel/Orrindel-test.ini");
    struct stat info {};
    ASSERT_EQ(::stat(run.c_str(), &info), 0);
    // st_mode also holds the file type; the mask leaves just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(made.home)) << "the home folder is not created here";

    // Its settings are apart from the user's own.
    made.defaults->setBoolean("awaitingSync", true);
    // This one uses Orrindel.ini while the first wrote to Orrindel-test.ini in the same folder, so
    // the value must not show up here.
    auto outside = AppEnvironment::make(environment(std::nullopt));
    EXPECT_FALSE(outside.defaults->boolean("awaitingSync"));
}

// In a temporary folder shared between users, a folder of ours that someone else can read
// (or made in advance by someone else) is never used.
TEST_F(AppEnvironmentFolders, TheTestNamespaceRefusesAFolderOthersCanReach) {
    auto env = environment("test");
    // Without a runtime folder the choice falls back to TMPDIR, with the user's id in the name:
    // user 1000 gets "orrindel-1000".
    env.erase("XDG_RUNTIME_DIR");
    env["TMPDIR"] = root();
    const auto ours = fs::path(root()) / ("orrindel-" + std::to_string(::getuid()));
    ASSERT_EQ(::mkdir(ours.c_str(), 0755), 0);
    // The umask may take bits away from mkdir's mode. With a umask of 077 the folder would end up
    // private and nothing would be refused, so the mode is set again exactly.
    ASSERT_EQ(::chmod(ours.c_str(), 0755), 0);
    try {
        AppEnvironment::make(env);
        FAIL() << "a folder open to others was used";
    } catch (const AppEnvironmentError& error) {
        // rfind() from position 0 can match only at the very start, so a result of 0 means the
        // message begins with this text.
        EXPECT_EQ(
            std::string(error.what()).rfind("Orrindel can't start in the test namespace: ", 0), 0u)
            << error.what();
    }
}

// A folder of PAM service files replaces the system's only in the test namespace, and only when
// it is named by an absolute path.
TEST_F(AppEnvironmentFolders, OnlyTheTestNamespaceTakesAPrivatePamFolder) {
    // Made once for the whole table. The later "test" cases meet the folder the first one left
    // behind, so make() also has to accept its own earlier folder.
    ASSERT_EQ(::mkdir((root() + "/run").c_str(), 0700), 0);
    const std::string pam = root() + "/pam";
    struct Case {
        std::optional<std::string> ns;
        std::optional<std::string> folder;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"test", pam, pam},
        {"test", std::nullopt, std::nullopt},
        {"test", "relative/pam", std::nullopt},
        {std::nullopt, pam, std::nullopt},
        {"default", pam, std::nullopt},
    };
    for (const auto& [ns, folder, expected] : cases) {
        auto env = environment(ns);
        if (folder)
            env["ORRINDEL_TEST_PAM_DIR"] = *folder;
        auto made = AppEnvironment::make(env);
        // The PAM folder is never created in this test, so the choice rests on the namespace and
        // the form of the path, not on what exists.
        EXPECT_EQ(made.passwordService.confdir, expected)
            << ns.value_or("(unset)") << " " << folder.value_or("(unset)");
        EXPECT_EQ(made.passwordService.name, "orrindel");
    }
}

} // namespace
} // namespace orrindel
