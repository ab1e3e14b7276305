/*
 * Checks how a link named kelto to the application's executable is made, reported, renewed and
 * refused. The tests build a throwaway tree, put a file, a link or nothing at the link's path, and
 * then compare what install does with what linkStatus says about the same state. The optional
 * stored path decides the hardest case: a link to another existing copy is foreign without it and
 * replaceable with it. Refusals arrive as InstallError, and after one the entry at the link's path
 * has to be unchanged.
 */
#include "ToolHarness.h"

#include "core/tool/CommandInstaller.h"
#include "core/tool/ShellQuoting.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;
namespace CI = orrindel::CommandInstaller;

namespace {

struct InstallFolder {
    TemporaryFolder t;
    // The constructor leaves this folder unmade, so a first install has to create it. Tests that
    // place something at the link's path beforehand create it themselves.
    fs::path bin = t.path / "home" / ".local" / "bin";
    fs::path executable = t.path / "app" / "orrindel";
    fs::path link = bin / "kelto";

    InstallFolder() {
        fs::create_directories(executable.parent_path());
        std::ofstream(executable) << "binary";
    }

    fs::path install(std::optional<std::string> stored = std::nullopt) {
        return CI::install(executable, bin, stored);
    }

    // Hands back the InstallError that f throws, so a test can look at its kind and text. When f
    // returns normally the test is marked as failed, and a dummy error lets the caller continue;
    // other exceptions pass through.
    template <class F> CI::InstallError refusal(F&& f) {
        try {
            f();
        } catch (const CI::InstallError& error) {
            return error;
        }
        ADD_FAILURE() << "installed";
        return CI::InstallError::occupied({});
    }
};

} // namespace

TEST(CommandInstaller, CreatesTheFolderAndTheLinkAndReportsItsState) {
    InstallFolder f;
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::notInstalled);
    EXPECT_EQ(f.install(), f.link);
    EXPECT_EQ(fs::read_symlink(f.link), f.executable);
    // Installing again over a correct link succeeds and returns the same path.
    EXPECT_EQ(f.install(), f.link);
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::installed);
    // The link still holds the right path but now leads nowhere, which counts as needing repair
    // and not as missing.
    fs::remove(f.executable);
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::needsRepair);
    EXPECT_EQ(std::distance(fs::directory_iterator(f.bin), fs::directory_iterator()), 1);
}

TEST(CommandInstaller, NeverReplacesAFileOrAForeignLink) {
    InstallFolder f;
    fs::create_directories(f.bin);
    std::ofstream(f.link) << "mine";
    auto occupied = f.refusal([&] { f.install(); });
    EXPECT_EQ(occupied, CI::InstallError::occupied(f.link.string()));
    EXPECT_EQ(std::string(occupied.what()),
              f.link.string() +
                  " already exists and isn't a link. Remove it first, then install again.");
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::occupied);
    fs::remove(f.link);

    fs::create_symlink("/usr/local/bin/other", f.link);
    auto foreign = f.refusal([&] { f.install(); });
    EXPECT_EQ(foreign.kind(), CI::InstallError::Case::foreignLink);
    // The message ends with a command to paste into a shell, so the path in it has to be quoted.
    EXPECT_TRUE(std::string(foreign.what()).ends_with("\nrm " + shellQuoted(f.link.string())));
    EXPECT_EQ(fs::read_symlink(f.link), "/usr/local/bin/other");
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::occupied);

    // Another copy of the application that still exists is not ours either, unless stored.
    fs::remove(f.link);
    fs::path other = f.t.path / "other" / "orrindel";
    fs::create_directories(other.parent_path());
    std::ofstream(other) << "x";
    fs::create_symlink(other, f.link);
    EXPECT_EQ(f.refusal([&] { f.install(); }).kind(), CI::InstallError::Case::foreignLink);
    // The link refused just above becomes replaceable once its target is passed as the stored
    // path.
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, other.string()), CommandLinkStatus::needsRepair);
    EXPECT_EQ(f.install(other.string()), f.link);
    EXPECT_EQ(fs::read_symlink(f.link), f.executable);
}

TEST(CommandInstaller, RenewsALinkIntoARemovedCopyOfTheApplication) {
    InstallFolder f;
    fs::create_directories(f.bin);
    fs::create_symlink(f.t.path / "gone" / "orrindel", f.link);
    EXPECT_EQ(CI::linkStatus(f.bin, f.executable, std::nullopt), CommandLinkStatus::needsRepair);
    EXPECT_EQ(f.install(), f.link);
    EXPECT_EQ(fs::read_symlink(f.link), f.executable);
    EXPECT_EQ(std::distance(fs::directory_iterator(f.bin), fs::directory_iterator()), 1);
}

TEST(CommandInstaller, AFailedRenewalLeavesTheLinkAndRemovesTheTemporaryOne) {
    InstallFolder f;
    fs::create_directories(f.bin);
    fs::create_symlink(f.t.path / "gone" / "orrindel", f.link);
    // installSteps takes the temporary name and the final step as arguments, so the failure can be
    // forced and the leftover looked up by name.
    EXPECT_THROW(CI::installSteps(f.executable, f.bin, std::nullopt, "kelto.orrindel-new-TEST",
                                  [&](const fs::path&, const fs::path&) {
                                      throw std::system_error(EXDEV, std::generic_category());
                                  }),
                 std::system_error);
    EXPECT_FALSE(fs::is_symlink(f.bin / "kelto.orrindel-new-TEST"));
    EXPECT_EQ(fs::read_symlink(f.link), f.t.path / "gone" / "orrindel");
}
