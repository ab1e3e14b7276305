/*
 * Checks how file secrets are written to disk for a command and how they are removed again. A
 * materializer owns a private root, and each run gets a folder in it named after a process number
 * and a random part, with one subfolder per file secret. The tests follow a run from materialize
 * to remove, or to a later sweep when nobody removed it. They also force failures halfway, after
 * which no secret may remain under the root. Cases that depend on permissions run as an ordinary
 * user, because root isn't held back by them.
 */
#include "ToolHarness.h"
#include "tests/support/OrdinaryUser.h"

#include "core/platform/FileError.h"
#include "core/tool/FileMaterializer.h"
#include "core/tool/KeltoError.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

// Builds a variable of kind file, the kind that materialize writes to disk; a filename of nullopt
// means that none was stored.
ResolvedVariable fileVariable(std::string name, std::string value,
                              std::optional<std::string> filename) {
    ResolvedVariable v{.name = std::move(name), .value = toBytes(value)};
    v.metadata.kind = SecretKind::file;
    v.metadata.filename = std::move(filename);
    return v;
}

} // namespace

TEST(FileMaterializer, SafeFileNameKeepsOnlyTheLastPiece) {
    // Trailing slashes are dropped before the last piece is taken, so "a/b/" gives "b". When that
    // piece is empty, "." or "..", as in "a/..", the name falls back to "file".
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
    } cases[] = {
        {std::nullopt, "file"}, {"", "file"},    {".", "file"},
        {"..", "file"},         {"a/b/", "b"},   {"../../etc/passwd", "passwd"},
        {".env", ".env"},       {"///", "file"}, {"key.pem", "key.pem"},
        {"a/..", "file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(c.stored), c.expected) << c.stored.value_or("(none)");
}

TEST(FileMaterializer, WritesEachFileSecretInItsOwnFolderAndRemovesTheRun) {
    TemporaryFolder folder;
    // The runtime folder exists; only the tool's own folder inside it is made.
    fs::create_directory(folder.path / "a");
    // The second argument supplies the random part. A fixed 0x1F3A9C0B makes the folder name
    // predictable: process number 4242 gives "4242-1F3A9C0B".
    FileMaterializer materializer((folder.path / "a" / "orrindel").string(),
                                  [] { return 0x1F3A9C0Bu; });
    ResolvedVariable text{.name = "TEXT", .value = toBytes("plain")};
    auto run = materializer.materialize(
        {fileVariable("ONE", "1", "same.txt"), text, fileVariable("TWO", "2", "same.txt")}, 4242);
    EXPECT_EQ(run.directory, materializer.root() + "/4242-1F3A9C0B");
    // TEXT isn't a file secret, so it gets no path.
    ASSERT_EQ(run.paths.size(), 2u);
    // Both secrets are stored as same.txt; the folder named after the variable keeps them from
    // overwriting each other.
    EXPECT_EQ(run.paths.at("ONE"), run.directory + "/ONE/same.txt");
    EXPECT_EQ(run.paths.at("TWO"), run.directory + "/TWO/same.txt");
    EXPECT_EQ(fs::status(run.paths.at("TWO")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    run.remove();
    EXPECT_FALSE(fs::exists(run.directory));
    EXPECT_TRUE(fs::exists(materializer.root()));

    // A run without file secrets still gets its folder.
    auto empty = materializer.materialize({text}, 7);
    EXPECT_TRUE(empty.paths.empty());
    EXPECT_TRUE(fs::is_directory(empty.directory));
    empty.remove();
}

TEST(FileMaterializer, RefusesRootsThatAreNotPrivateFolders) {
    TemporaryFolder folder;
    fs::path real = folder.path / "real";
    fs::create_directory(real);
    // The target is private in itself, so the link to it can only be refused for being a link.
    fs::permissions(real, fs::perms::owner_all);
    fs::path link = folder.path / "link";
    fs::create_directory_symlink(real, link);
    fs::path open = folder.path / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::path plain = folder.path / "plain";
    std::ofstream(plain) << "x";
    for (const auto& root : {link, open, plain}) {
        FileMaterializer materializer(root.string());
        try {
            materializer.materialize({}, 1);
            ADD_FAILURE() << root;
        } catch (const FileMaterializer::UnsafeRoot& error) {
            EXPECT_EQ(error.path(), root.string());
        }
    }
    // The refused folder keeps its permissions; materialize doesn't tighten them to make it
    // usable.
    EXPECT_EQ(fs::status(open).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(fs::is_empty(open));
    EXPECT_TRUE(fs::is_empty(real));
}

TEST(FileMaterializer, AFailedFileLeavesNoSecretBehind) {
    TemporaryFolder folder;
    FileMaterializer materializer((folder.path / "orrindel").string());
    try {
        // A name of 300 characters is over the 255 that common Linux file systems allow, so the
        // second file fails after the first has been written.
        materializer.materialize({fileVariable("FIRST", "secret", "a"),
                                  fileVariable("SECOND", "secret", std::string(300, 'x'))},
                                 9);
        ADD_FAILURE() << "materialized";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("/SECOND/xxxx"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_empty(materializer.root()));
}

TEST(FileMaterializer, AFileSecretWhoseNameIsNoFileNameIsRefusedByName) {
    TemporaryFolder folder;
    FileMaterializer materializer((folder.path / "orrindel").string());
    // The variable's name becomes a folder name inside the run, so names that lead elsewhere or
    // name no folder have to be refused.
    for (std::string name : {"../../x", "a/b", ".", "..", ""}) {
        try {
            materializer.materialize(
                {fileVariable("FIRST", "secret", "a"), fileVariable(name, "secret", "b")}, 9);
            ADD_FAILURE() << name << " materialized";
        } catch (const KeltoError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the file secret \"" + name +
                          "\" can't be written: its name can't be a file name");
            EXPECT_EQ(error.exitCode, 1);
        }
        // FIRST is valid and comes before the refused one, yet nothing of it may remain.
        EXPECT_TRUE(fs::is_empty(materializer.root())) << name;
    }
}

TEST(FileMaterializer, ProcessLiveness) {
    EXPECT_TRUE(processIsAlive(getpid()));
    EXPECT_TRUE(processIsAlive(1));
    // This number is above the highest process number Linux hands out, so no process can have it.
    EXPECT_FALSE(processIsAlive(0x7FFFFFFF));
}

// Signal 0 can't reach another user's process (EPERM), and that process still counts as alive.
TEST(FileMaterializer, AnotherUsersProcessIsAlive) {
    // As root the check runs as nobody, and this process is the other user's; else process 1 is.
    pid_t other = geteuid() == 0 ? getpid() : 1;
    struct stat owner {};
    // If this user owns process 1, as can happen in a container, signalling it would succeed and
    // the EPERM case could not be shown.
    if (geteuid() != 0 && (stat("/proc/1", &owner) != 0 || owner.st_uid == geteuid()))
        GTEST_SKIP() << "process 1 belongs to this user";
    // The function returns an empty text for success and otherwise what went wrong. It first
    // confirms that the signal really fails with EPERM, since processIsAlive would prove nothing
    // about that case otherwise.
    EXPECT_TRUE(holdsForAnOrdinaryUser([other]() -> std::string {
        errno = 0;
        if (kill(other, 0) == 0 || errno != EPERM)
            return "signal 0 to another user's process did not fail with EPERM";
        return processIsAlive(other) ? "" : "another user's process counted as gone";
    }));
}

namespace {

// Makes a run, locks its folders the way a command could, and removes it; true when nothing is
// left. Runs as whoever calls it.
bool lockedRunIsRemoved() {
    std::string pattern = "/tmp/kelto-locked-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    if (!mkdtemp(pattern.data()))
        return false;
    FileMaterializer materializer(pattern + "/orrindel");
    auto run = materializer.materialize({fileVariable("KEY", "secret", "key.pem")}, getpid());
    std::string file = run.paths.at("KEY");
    chmod(file.c_str(), 0);
    // Mode 0500 lets the owner list and enter a folder but not delete from it, so remove has to
    // restore write permission at both levels first.
    chmod(fs::path(file).parent_path().c_str(), 0500);
    chmod(run.directory.c_str(), 0500);
    run.remove();
    // Looked up before the clean-up below, which would delete the folder in either case.
    bool removed = !fs::exists(run.directory);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return removed;
}

} // namespace

TEST(FileMaterializer, AFolderMadeReadOnlyByTheCommandIsStillRemoved) {
    EXPECT_TRUE(holdsForAnOrdinaryUser([]() -> std::string {
        return lockedRunIsRemoved() ? "" : "a locked run folder was left behind";
    }));
}

// The root is made inside the user's runtime or temporary folder; when that is missing, nothing
// is made (no parent folders with everyone's permissions) and the failure names the root.
TEST(FileMaterializer, ARootWhoseParentIsMissingIsNotMade) {
    TemporaryFolder folder;
    fs::path root = folder.path / "missing" / "rt" / "orrindel";
    FileMaterializer materializer(root.string());
    try {
        materializer.materialize({}, 1);
        ADD_FAILURE() << "made " << root;
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), root.string());
        EXPECT_EQ(error.error(), ENOENT);
    }
    EXPECT_FALSE(fs::exists(folder.path / "missing"));
}

// A run folder stays while anything holds its lock, whatever became of the tool's own process: a
// command whose kelto was killed keeps its files. Once nobody holds it, the folder goes, as do
// unlocked folders of earlier versions and folders the command left unreadable.
TEST(FileMaterializer, TheSweepKeepsFoldersWhoseLockIsHeld) {
    TemporaryFolder folder;
    const fs::path root = folder.path / "orrindel";
    FileMaterializer materializer(root.string());
    // Every process is reported as gone, so only the lock can make the sweep keep a folder.
    auto gone = [](pid_t) { return false; };
    // The optional lets the test drop its own hold on the run while the command still has one.
    std::optional<MaterializedRun> run =
        materializer.materialize({fileVariable("KEY", "secret", "key.pem")}, 0x7FFFFFFE);
    const std::string file = run->paths.at("KEY");
    // Both folders are named the way runs are but made by hand, so nobody holds a lock on them.
    const fs::path earlier = root / "2147483645-ABCDEF01";
    const fs::path unreadable = root / "2147483645-ABCDEF02";
    fs::create_directory(earlier);
    fs::create_directory(unreadable);
    fs::permissions(unreadable, fs::perms::none);

    // A command started with the run: it inherits the descriptor and lives until its input ends.
    int input[2];
    // With O_CLOEXEC the shell keeps only the copy that dup2 puts on its standard input. If it
    // also inherited the writing end, its input would never end and the wait below would hang.
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    pid_t command = fork();
    if (command == 0) {
        dup2(input[0], 0);
        execl("/bin/sh", "sh", "-c", "read line", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // Gives up this process's hold without deleting the folder, which leaves the command's
    // inherited descriptor as the only one.
    run.reset();
    materializer.sweepStaleRuns(gone);
    EXPECT_EQ(readWhole(file), "secret");
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_FALSE(fs::exists(unreadable));

    // Closing the writing end ends the command's `read`. Waiting for it to exit makes sure that
    // its descriptor is closed before the second sweep.
    close(input[1]);
    int status = 0;
    ASSERT_EQ(waitpid(command, &status, 0), command);
    materializer.sweepStaleRuns(gone);
    // Two steps up from KEY/key.pem is the run folder itself.
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path().parent_path()));
}
