/*
 * Checks how a command word is turned into a path, or into the reason why it can't be run. A word
 * without a slash is tried in each PATH entry in order, while one with a slash skips PATH and is
 * resolved against the current folder. The cases use small trees of runnable files, plain files
 * and folders, and compare whole results, so the exact spelling of the returned path counts too.
 */
#include "ToolHarness.h"

#include "core/tool/CommandLookup.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

void makeFile(const fs::path& path, bool executable) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, executable ? fs::perms::owner_all
                                     : fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace

TEST(CommandLookup, SearchesThePathInOrderAndRemembersTheFirstRefusal) {
    TemporaryFolder t;
    std::string a = (t.path / "a").string(), b = (t.path / "b").string();
    // A folder with the command's name doesn't stop the search: with a:b the file in b is found,
    // and with a alone the folder is reported as not executable.
    fs::create_directories(t.path / "a" / "tool");
    makeFile(t.path / "b" / "tool", true);
    makeFile(t.path / "a" / "plain", false);
    makeFile(t.path / "b" / "plain", false);
    EXPECT_EQ(findCommand("tool", a + ":" + b, "/"), CommandLookup(lookup::Found{b + "/tool"}));
    EXPECT_EQ(findCommand("tool", a, "/"), CommandLookup(lookup::NotExecutable{a + "/tool"}));
    EXPECT_EQ(findCommand("plain", a + "::" + b, "/"),
              CommandLookup(lookup::NotExecutable{a + "/plain"}));
    EXPECT_EQ(findCommand("nothing", a + ":" + b, "/"), CommandLookup(lookup::NotFound{}));
    // The current folder here is /bin, which holds sh, yet nothing is found: an empty PATH doesn't
    // stand for the current folder.
    EXPECT_EQ(findCommand("sh", "", "/bin"), CommandLookup(lookup::NotFound{}));
    EXPECT_EQ(findCommand("sh", "/nonexistent::/bin", "/"),
              CommandLookup(lookup::Found{"/bin/sh"}));
    EXPECT_EQ(findCommand("tool", a + "/", "/"),
              CommandLookup(lookup::NotExecutable{a + "//tool"}));
}

TEST(CommandLookup, AWordWithASlashIsTakenFromTheCurrentFolder) {
    TemporaryFolder t;
    makeFile(t.path / "run.sh", true);
    makeFile(t.path / "data.txt", false);
    std::string here = t.path.string();
    EXPECT_EQ(findCommand("./run.sh", "/bin", here),
              CommandLookup(lookup::Found{here + "/./run.sh"}));
    EXPECT_EQ(findCommand("./data.txt", "/bin", here),
              CommandLookup(lookup::NotExecutable{here + "/./data.txt"}));
    EXPECT_EQ(findCommand("./missing", "/bin", here), CommandLookup(lookup::NotFound{}));
    EXPECT_EQ(findCommand("/bin/sh", "", here), CommandLookup(lookup::Found{"/bin/sh"}));
    // The link exists but its target doesn't, and pathKind goes by the target.
    fs::create_symlink(t.path / "gone", t.path / "broken");
    EXPECT_EQ(pathKind((t.path / "broken").string()), PathKind::missing);
    EXPECT_EQ(pathKind(here), PathKind::notExecutable);
}
