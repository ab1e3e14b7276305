/*
 * Runs EnvFileWriter in real folders and checks the file, its neighbours and the Trash after
 * successes, refusals, races and killed writers. A save has two steps: destination looks at the
 * folder and the name and returns what it saw, and write checks that this still holds before the
 * new file takes the name. Tests change the folder between the two, or inside write through
 * beforeCommit and the Trash callback. The fixture's Trash lies in its temporary folder, and
 * leftovers are made by hand or by forked children that exit halfway.
 */
#include "core/files/EnvFileWriter.h"
#include "core/files/FreedesktopTrash.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/Uuid.h"
#include "tests/files/IgnoringRepository.h"
#include "tests/files/TempFolder.h"
#include "tests/support/AnotherDriveFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orrindel;
namespace fs = std::filesystem;
using Case = EnvWriteError::Case;

namespace {

// Runs f and returns the EnvWriteError that it throws. If nothing is thrown, it records a failure
// and returns a writeFailed error, so that the caller can go on comparing. Exceptions of other
// types pass through.
template <typename F> EnvWriteError errorOf(F&& f) {
    try {
        f();
    } catch (const EnvWriteError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return EnvWriteError::writeFailed("none");
}

class EnvFileWriterTest : public ::testing::Test {
  protected:
    // Comes first because project and trash are built from it; being destroyed last, it removes
    // the files once the other members are gone.
    test::TempFolder dir;
    fs::path project = dir / "project";
    // The fixed clock stands at 23:30 UTC, which matters for the day that the replace test expects
    // in the Trash record.
    FreedesktopTrash trash{dir / "data", [] { return Date::fromUnix(1741217400); }};
    // The first path is where the file lies at the moment of the move, the second the place it is
    // recorded as coming from. They differ once the old file has been swapped into a temporary
    // folder.
    EnvFileWriter::Trash moveToTrash = [this](const fs::path& p, const fs::path& from) {
        return trash.moveToTrash(p, from);
    };

    void SetUp() override { fs::create_directory(project); }

    // Hidden names are included. The list is sorted because a directory iterator promises no
    // order.
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks at the top level of the project for the endings that the writer's temporary files and
    // folders have.
    bool partialLeft() const {
        for (const auto& name : namesIn(project))
            if (name.ends_with(".partial") || name.ends_with(".orrindel-partial") ||
                name.ends_with(".orrindel-swap"))
                return true;
        return false;
    }
    // Writes a new x.env in the project while the Trash refuses every move; the error it ends
    // with.
    EnvWriteError writeWhileTheTrashIsFull() const {
        const EnvFileWriter::Trash full = [](const fs::path&, const fs::path&) -> fs::path {
            throw MoveToTrashError("The Trash is full.");
        };
        return errorOf([&] {
            EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / "x.env"), false,
                                 0600, full);
        });
    }
    // lstat doesn't follow a link, so the mode belongs to the name itself. The mask drops the file
    // type and keeps the permission bits and the three special bits.
    static unsigned modeOf(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

// Sets the umask of the whole process for as long as the object lives. The destructor puts the old
// one back even when an ASSERT leaves the scope early, so later tests aren't affected.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

} // namespace

TEST_F(EnvFileWriterTest, NamesOutsideTheRuleAreRefused) {
    for (const char* name : {".env", ".env.local", "prod.env", "x.env"})
        EXPECT_NO_THROW(EnvFileWriter::destination(project / name)) << name;
    for (const char* name : {".envrc", "env", ".prod.env", ".env."}) {
        auto e = errorOf([&] { EnvFileWriter::destination(project / name); });
        // The error carries the bare name, not the path that was asked for.
        EXPECT_EQ(e, EnvWriteError::notAnEnvName(name));
    }
    EXPECT_EQ(EnvWriteError::notAnEnvName("notes.txt").message(),
              "notes.txt isn't a .env name. Use .env, .env.something or something.env.");
}

TEST_F(EnvFileWriterTest, DestinationResolvesLinksInTheFolderPath) {
    fs::create_directory_symlink(project, dir / "link");
    dir.write("project/.env", "A=1\n");
    auto d = EnvFileWriter::destination(dir / "link" / ".env");
    // The folder is stored with its links resolved, so the path through link gives project itself.
    // This goes for the folder only: a link at the file's own name is refused.
    EXPECT_EQ(d.folder, project);
    EXPECT_EQ(d.name, ".env");
    EXPECT_TRUE(d.existing);
    EXPECT_EQ(d.fileURL(), project / ".env");
    // Looking twice at an unchanged folder gives equal destinations.
    EXPECT_EQ(EnvFileWriter::destination(dir / "link" / ".env"), d);
}

TEST_F(EnvFileWriterTest, MissingFolderIsUnavailable) {
    auto e = errorOf([&] { EnvFileWriter::destination(dir / "nowhere" / ".env"); });
    EXPECT_EQ(e.kind(), Case::folderUnavailable);
    // The message names the folder, since that is what is missing, and not the .env.
    EXPECT_EQ(e.message(), (dir / "nowhere").string() + " can't be opened.");
}

// Each is told for what it is: a pipe or a socket is no link or folder.
TEST_F(EnvFileWriterTest, LinkFolderPipeOrSocketAtTheNameIsNotAFile) {
    dir.write("target.txt", "keep");
    fs::create_symlink(dir / "target.txt", project / ".env");
    fs::create_directory(project / ".env.local");
    ASSERT_EQ(::mkfifo((project / "pipe.env").c_str(), 0600), 0);
    const std::string socketPath = (project / "socket.env").string();
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    // Strictly less leaves room for the closing zero. copy doesn't write one, but it is there
    // because sun_path starts out zeroed.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // bind creates the name in the folder, and the name stays after the descriptor is closed.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(listener);
    // A link and a folder share one error, while a pipe and a socket have another that says which
    // of them it is.
    struct Expected {
        const char* name;
        EnvWriteError error;
        std::string message;
    } cases[] = {
        {".env", EnvWriteError::notAFile(".env"),
         ".env here is a link or a folder, not a file. Pick another name."},
        {".env.local", EnvWriteError::notAFile(".env.local"),
         ".env.local here is a link or a folder, not a file. Pick another name."},
        {"pipe.env", EnvWriteError::notRegularFile("pipe.env", "a pipe"),
         "pipe.env here is a pipe, not a regular file. Pick another name."},
        {"socket.env", EnvWriteError::notRegularFile("socket.env", "a socket"),
         "socket.env here is a socket, not a regular file. Pick another name."},
    };
    for (const auto& c : cases) {
        auto e = errorOf([&] { EnvFileWriter::destination(project / c.name); });
        EXPECT_EQ(e, c.error) << c.name;
        EXPECT_EQ(e.message(), c.message);
    }
}

TEST_F(EnvFileWriterTest, VolumeWithoutExclusiveRenameIsRefusedAtDestinationTime) {
    // The override plays a drive without the needed rename. The refusal already comes from
    // destination, so the user can pick another folder before anything is written.
    auto e =
        errorOf([&] { EnvFileWriter::destination(project / ".env", {.volumeCapability = false}); });
    EXPECT_EQ(e, EnvWriteError::volumeUnsupported(project.string()));
    EXPECT_EQ(e.message(),
              "This drive can't save a .env safely. Choose a folder on your computer.");
}

TEST_F(EnvFileWriterTest, ModesHoldWhateverTheUmask) {
    // A umask of 0 takes nothing away and 077 takes every bit of group and others. If the mode
    // were left to the creating call alone, 0644 under 077 would come out as 0600.
    for (mode_t mask : {mode_t(0), mode_t(077)}) {
        Umask umask(mask);
        // The folders are called m0 and m63, because to_string prints the octal 077 in decimal.
        auto sub = project / ("m" + std::to_string(mask));
        fs::create_directory(sub);
        auto env = EnvFileWriter::write("A=1\n", EnvFileWriter::destination(sub / ".env"), false,
                                        0600, moveToTrash);
        auto example = EnvFileWriter::write(
            "A=\n", EnvFileWriter::destination(sub / ".env.example"), false, 0644, moveToTrash);
        EXPECT_EQ(modeOf(env), 0600u) << "umask " << mask;
        EXPECT_EQ(modeOf(example), 0644u) << "umask " << mask;
        EXPECT_EQ(test::readFile(env), "A=1\n");
        // The exact list of names also shows that no temporary was left behind.
        EXPECT_EQ(namesIn(sub), (std::vector<std::string>{".env", ".env.example"}));
    }
}

TEST_F(EnvFileWriterTest, EmptyTextWritesAnEmptyFile) {
    auto written = EnvFileWriter::write("", EnvFileWriter::destination(project / ".env"), false,
                                        0600, moveToTrash);
    // file_size throws when the file isn't there, so this checks that it exists as well as that it
    // is empty.
    EXPECT_EQ(fs::file_size(written), 0u);
}

TEST_F(EnvFileWriterTest, ExistingFileWithoutReplaceIsRefusedAndNothingIsCreated) {
    dir.write("project/.env", "old");
    auto d = EnvFileWriter::destination(project / ".env");
    // destination saw the old file and accepted it; the refusal comes from write, because replace
    // is false.
    auto e = errorOf([&] { EnvFileWriter::write("new", d, false, 0600, moveToTrash); });
    EXPECT_EQ(e, EnvWriteError::exists(".env"));
    EXPECT_EQ(test::readFile(project / ".env"), "old");
    // A temporary file left by the refused write would show up here as a second name.
    EXPECT_EQ(namesIn(project), std::vector<std::string>{".env"});
}

TEST_F(EnvFileWriterTest, ReplaceMovesTheOldFileToTheTrash) {
    dir.write("project/.env", "old");
    auto d = EnvFileWriter::destination(project / ".env");
    auto written = EnvFileWriter::write("new", d, true, 0600, moveToTrash);
    EXPECT_EQ(written, project / ".env");
    EXPECT_EQ(test::readFile(written), "new");
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env"), "old");
    auto info = test::readFile(trash.folder() / "info" / ".env.trashinfo");
    // The record gives the path at which the file stood, which is what a file manager needs to put
    // it back.
    EXPECT_NE(info.find("[Trash Info]\nPath=" + (project / ".env").string() + "\n"),
              std::string::npos)
        << info;
    // At 23:30 UTC the local day is the 5th or, further east, the 6th. The check stops before that
    // digit, so it holds in any time zone.
    EXPECT_NE(info.find("\nDeletionDate=2025-03-0"), std::string::npos) << info;
    EXPECT_FALSE(partialLeft());

    // A second replace keeps both old copies in the Trash.
    EnvFileWriter::write("newer", EnvFileWriter::destination(project / ".env"), true, 0600,
                         moveToTrash);
    // The name .env was already taken in the Trash by the first copy, so the second one gets a
    // number. It holds "new", the text that "newer" has just replaced.
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env.2"), "new");
    EXPECT_EQ(namesIn(project), std::vector<std::string>{".env"});
}

TEST_F(EnvFileWriterTest, ReplacedFileThatIsAnotherOneNowIsRefused) {
    dir.write("project/.env", "seen");
    auto d = EnvFileWriter::destination(project / ".env");
    // The seen file stays alive under another name. Had it been deleted, the file system could
    // have given its inode number to the next file, and the two would be hard to tell apart.
    fs::rename(project / ".env", project / "moved");
    dir.write("project/.env", "other");
    auto e = errorOf([&] { EnvFileWriter::write("new", d, true, 0600, moveToTrash); });
    EXPECT_EQ(e, EnvWriteError::changedSincePreview(".env"));
    EXPECT_EQ(test::readFile(project / ".env"), "other");
    EXPECT_FALSE(partialLeft());
    // The other file must stay out of the Trash as well, because the user never agreed to replace
    // it.
    EXPECT_FALSE(fs::exists(trash.folder() / "files" / ".env"));
}

TEST_F(EnvFileWriterTest, ReplacedFileThatVanishedIsRefused) {
    dir.write("project/.env", "seen");
    auto d = EnvFileWriter::destination(project / ".env");
    fs::remove(project / ".env");
    // The caller agreed to replace a file that is no longer there, so what was seen no longer
    // holds and the write stops instead of quietly creating a new file.
    EXPECT_EQ(errorOf([&] { EnvFileWriter::write("new", d, true, 0600, moveToTrash); }),
              EnvWriteError::changedSincePreview(".env"));
    EXPECT_TRUE(namesIn(project).empty());
    // Without replace the write goes ahead.
    EXPECT_NO_THROW(EnvFileWriter::write("new", d, false, 0600, moveToTrash));
}

TEST_F(EnvFileWriterTest, LinkPutAtTheNameAfterThePreviewIsRefusedAndItsTargetUntouched) {
    // Nothing stood at the name when this was taken, so the link below is news to write.
    auto d = EnvFileWriter::destination(project / ".env");
    auto target = dir.write("target.txt", "keep");
    fs::create_symlink(target, project / ".env");
    // Both settings must stop at the link. It is reported as notAFile and not as exists or
    // changedSincePreview, and it is neither followed nor moved.
    for (bool replace : {false, true}) {
        EXPECT_EQ(errorOf([&] { EnvFileWriter::write("new", d, replace, 0600, moveToTrash); }),
                  EnvWriteError::notAFile(".env"));
    }
    EXPECT_EQ(test::readFile(target), "keep");
    EXPECT_TRUE(fs::is_symlink(project / ".env"));
    EXPECT_FALSE(partialLeft());
}

TEST_F(EnvFileWriterTest, FolderReplacedByALinkIsRefused) {
    auto d = EnvFileWriter::destination(project / ".env");
    fs::rename(project, dir / "old-project");
    // The path still leads to the very folder that was seen, but by way of a link, and that alone
    // is refused.
    fs::create_directory_symlink(dir / "old-project", project);
    EXPECT_EQ(errorOf([&] { EnvFileWriter::write("new", d, false, 0600, moveToTrash); }),
              EnvWriteError::changedSincePreview(".env"));
    fs::remove(project);
    // This time a real folder stands at the path, but it is a new one; the folder that was seen is
    // still at old-project.
    fs::create_directory(project);
    EXPECT_EQ(errorOf([&] { EnvFileWriter::write("new", d, false, 0600, moveToTrash); }),
              EnvWriteError::changedSincePreview(".env"));
}

TEST_F(EnvFileWriterTest, FailedTrashLeavesTheOldFileAndNoTemporary) {
    dir.write("project/.env", "old");
    auto d = EnvFileWriter::destination(project / ".env");
    EnvFileWriter::Trash failing = [](const fs::path&, const fs::path&) -> fs::path {
        throw MoveToTrashError("The Trash is full.");
    };
    // Where names can be swapped, the new file already holds the name when the Trash is asked, so
    // this failure means that the swap has to be turned back.
    auto e = errorOf([&] { EnvFileWriter::write("new", d, true, 0600, failing); });
    EXPECT_EQ(e, EnvWriteError::trashFailed("The Trash is full."));
    EXPECT_EQ(e.message(), "The existing file couldn't be moved to the Trash, so nothing was "
                           "written. The Trash is full.");
    EXPECT_EQ(test::readFile(project / ".env"), "old");
    // Neither the new text nor a temporary folder may stay behind.
    EXPECT_EQ(namesIn(project), std::vector<std::string>{".env"});
}

TEST_F(EnvFileWriterTest, NameTakenJustBeforeTheRenameOfANewFile) {
    auto d = EnvFileWriter::destination(project / ".env");
    // The hook runs when the new text is ready and just before it takes the name. An earlier look
    // at the name can't have seen this file, so the last step itself must refuse to overwrite.
    EnvFileWriter::Overrides race{.beforeCommit = [&] { dir.write("project/.env", "theirs"); }};
    EXPECT_EQ(errorOf([&] { EnvFileWriter::write("mine", d, false, 0600, moveToTrash, race); }),
              EnvWriteError::exists(".env"));
    EXPECT_EQ(test::readFile(project / ".env"), "theirs");
    EXPECT_FALSE(partialLeft());
}

TEST_F(EnvFileWriterTest, NameTakenAfterTheTrashKeepsBothTexts) {
    dir.write("project/.env", "old");
    auto d = EnvFileWriter::destination(project / ".env");
    // Without a swap the old file goes to the Trash first, which leaves the name empty for a
    // moment. The hook fills that gap, so the new file can't take the name and the old one is
    // already gone from it.
    EnvFileWriter::Overrides race{.beforeCommit = [&] { dir.write("project/.env", "theirs"); },
                                  .exchange = false};
    auto e = errorOf([&] { EnvFileWriter::write("mine", d, true, 0600, moveToTrash, race); });
    ASSERT_EQ(e.kind(), Case::commitFailedAfterTrash);
    auto inTrash = trash.folder() / "files" / ".env";
    // The error carries both places, first the old file's in the Trash and then the new text's,
    // since the user has to finish by hand.
    EXPECT_EQ(e.first(), inTrash.string());
    fs::path hidden(e.second());
    const fs::path temporary = hidden.parent_path();
    // The new text keeps its own file name inside a temporary folder that lies directly in the
    // project.
    EXPECT_EQ(hidden.filename(), ".env");
    EXPECT_EQ(temporary.parent_path(), project);
    EXPECT_EQ(test::readFile(hidden), "mine");
    EXPECT_EQ(test::readFile(temporary / ".gitignore"), "*\n") << "the kept text shows in git";
    EXPECT_EQ(test::readFile(inTrash), "old");
    EXPECT_EQ(e.message(), "The old file is in the Trash (" + inTrash.string() +
                               "). The new text is in a hidden file .env in " + temporary.string() +
                               ", but it couldn't take the old file's name. Rename it yourself.");
    // The temporary folder: the name, a dot, an upper-case UUID, .orrindel-partial.
    auto name = temporary.filename().string();
    // That is 4 for ".env", 1 for the dot, 36 for the UUID and 17 for the ending, 58 in all.
    ASSERT_EQ(name.size(), 4 + 1 + 36 + 17);
    EXPECT_TRUE(name.starts_with(".env."));
    EXPECT_TRUE(name.ends_with(".orrindel-partial"));
    // Position 5 is just past ".env.", and the next 36 characters are the UUID.
    EXPECT_EQ(name.substr(5, 36).find_first_not_of("0123456789ABCDEF-"), std::string::npos);
}

// The name never stands empty: the new file takes it in the same step as the old one leaves,
// and the old one reaches the Trash under its own name. Where the file system can't swap names,
// the old file goes to the Trash first, as before.
TEST_F(EnvFileWriterTest, ReplaceSwapsTheFilesBeforeTheOldOneGoesToTheTrash) {
    // The Trash isn't emptied between the rounds, so the second old file can't be called .env
    // there.
    for (bool exchange : {true, false}) {
        dir.write("project/.env", "old");
        std::optional<std::string> atTheNameWhileTrashing;
        EnvFileWriter::Trash watching = [&](const fs::path& p, const fs::path& from) {
            // Read during the move, the moment at which the two orders differ: after a swap the
            // name holds "new", and without one it still holds "old".
            atTheNameWhileTrashing = test::readFile(project / ".env");
            return trash.moveToTrash(p, from);
        };
        auto written = EnvFileWriter::write("new", EnvFileWriter::destination(project / ".env"),
                                            true, 0600, watching, {.exchange = exchange});
        EXPECT_EQ(test::readFile(written), "new");
        EXPECT_EQ(atTheNameWhileTrashing, exchange ? "new" : "old");
        EXPECT_EQ(namesIn(project), std::vector<std::string>{".env"});
        // The round with the swap comes first and takes the plain name, so the round without it
        // gets .env.2.
        const std::string inTrash = exchange ? ".env" : ".env.2";
        EXPECT_EQ(test::readFile(trash.folder() / "files" / inTrash), "old");
        // The recorded origin must be the name in the project in both rounds, also when the file
        // was handed over from a temporary folder.
        EXPECT_NE(test::readFile(trash.folder() / "info" / (inTrash + ".trashinfo"))
                      .find("\nPath=" + (project / ".env").string() + "\n"),
                  std::string::npos);
    }
}

// A file put at the name just before the swap is not sent to the Trash: it gets its name back.
TEST_F(EnvFileWriterTest, FileReplacedJustBeforeTheSwapKeepsItsName) {
    dir.write("project/.env", "old");
    auto d = EnvFileWriter::destination(project / ".env");
    EnvFileWriter::Overrides race{.beforeCommit = [&] {
        // Written beside the old file and then renamed over it, so that .env is a different file
        // and not the seen one with new text.
        dir.write("project/theirs", "theirs");
        fs::rename(project / "theirs", project / ".env");
    }};
    // At the swap the writer takes whatever stands at the name. It has to look at what it got,
    // find a file it never saw, and swap the two back.
    EXPECT_EQ(errorOf([&] { EnvFileWriter::write("mine", d, true, 0600, moveToTrash, race); }),
              EnvWriteError::changedSincePreview(".env"));
    EXPECT_EQ(test::readFile(project / ".env"), "theirs");
    EXPECT_EQ(namesIn(project), std::vector<std::string>{".env"});
    // The folder for trashed files wasn't even created, so nothing was moved there and back.
    EXPECT_FALSE(fs::exists(trash.folder() / "files"));
}

// A write killed at any moment leaves no file with the new text that outlives the next write
// in the folder: unnamed new files vanish with the process; hidden ones are removed by the next
// writer once no living writer holds them.
TEST_F(EnvFileWriterTest, KilledWriteLeavesNoCopyOfTheText) {
    for (bool unnamed : {true, false}) {
        for (bool replace : {false, true}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") +
                         (replace ? ", replace" : ", new"));
            // Each of the four combinations starts from an empty project, so leftovers can't carry
            // over.
            fs::remove_all(project);
            fs::create_directory(project);
            if (replace)
                dir.write("project/.env", "OLD=1\n");
            auto d = EnvFileWriter::destination(project / ".env");
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The hook ends the child with status 0 when the text is written but doesn't have
                // the name yet. A child that gets past the write exits with 1 instead, so the
                // status below shows that the kill came at the right point.
                EnvFileWriter::write(
                    "KILLED=secret\n", d, replace, 0600, moveToTrash,
                    {.beforeCommit = [] { ::_exit(0); }, .unnamedTemporary = unnamed});
                ::_exit(1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // This combination alone must leave an empty folder even before the next write: the
            // unnamed file goes with the process, and there was no old file.
            if (unnamed && !replace) {
                EXPECT_TRUE(namesIn(project).empty());
            }

            // The next write, of another file in the same folder.
            EnvFileWriter::write("B=2\n", EnvFileWriter::destination(project / ".env.local"), false,
                                 0600, moveToTrash, {.unnamedTemporary = unnamed});
            // A replace killed before it took the name leaves the old file where it was, so .env
            // stays beside the new .env.local.
            auto expected = std::vector<std::string>{".env.local"};
            if (replace)
                expected.insert(expected.begin(), ".env");
            EXPECT_EQ(namesIn(project), expected);
            // Looks into the files as well, since the right names could still hold the killed
            // write's text.
            for (const auto& name : namesIn(project))
                EXPECT_EQ(test::readFile(project / name).find("KILLED"), std::string::npos);
        }
    }
}

// Only abandoned temporaries go: one that a living writer holds, and names of another shape,
// stay.
TEST_F(EnvFileWriterTest, CleanUpLeavesLiveTemporariesAndOtherNames) {
    using hiddentemporary::Kind;
    const UniqueFd folderFd(::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folderFd);
    std::string live;
    // The call puts the name it chose into live, and the returned descriptor holds the lock. Keep
    // it open until the checks are done, or the file would count as abandoned.
    UniqueFd held = hiddentemporary::createLocked(folderFd.get(), ".env", live, randomUuid);
    ASSERT_TRUE(held);
    // Held in the same way for as long as this object lives, so it must stay in scope to the end
    // of the test.
    auto liveFolder =
        hiddentemporary::TemporaryFolder::create(folderFd.get(), ".env", Kind::swap, randomUuid);
    ASSERT_TRUE(liveFolder);
    dir.write("project/" + liveFolder.name() + "/.env", "x");
    // Near misses of a hidden file's name: no UUID in the first two, then lower-case digits, then
    // a further ending, then a name that isn't a .env name. A clean-up that matched loosely would
    // take a user's own file.
    const std::vector<std::string> others = {
        ".env.partial", "..env.partial", "..env.1f0c2a9e-0b7d-4e21-9a3c-5d8e7f60a1b2.partial",
        "..env." + randomUuid() + ".partial.bak", ".notes.txt." + randomUuid() + ".partial",
        // A file, not a folder, of a temporary folder's shape.
        hiddentemporary::folderNameFor(".env", randomUuid(), Kind::partial)};
    for (const auto& name : others)
        dir.write("project/" + name, "x");
    // The same for folders: lower-case digits, a further ending and a name that isn't a .env name.
    const std::vector<std::string> otherFolders = {
        ".env.1f0c2a9e-0b7d-4e21-9a3c-5d8e7f60a1b2.orrindel-partial",
        hiddentemporary::folderNameFor(".env", randomUuid(), Kind::partial) + ".bak",
        hiddentemporary::folderNameFor("notes.txt", randomUuid(), Kind::swap)};
    for (const auto& name : otherFolders)
        dir.write("project/" + name + "/.env", "x");
    // With unnamed files off, this write makes a temporary of its own next to the live ones and
    // must remove just that one.
    EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / ".env"), false, 0600,
                         moveToTrash, {.unnamedTemporary = false});
    auto expected = others;
    expected.insert(expected.end(), otherFolders.begin(), otherFolders.end());
    expected.push_back(live);
    expected.push_back(liveFolder.name());
    expected.push_back(".env");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(project), expected);
    // The file in the live folder must be untouched too, not just the folder's name still there.
    EXPECT_EQ(test::readFile(project / liveFolder.name() / ".env"), "x");
}

// A temporary folder that no writer holds may hold the file a killed replace took from the name,
// or the new text: the next write sends what it holds to the Trash as coming from the name it
// stood for, and the folder goes, with its .gitignore. Folders that earlier versions left without
// one go too.
TEST_F(EnvFileWriterTest, AbandonedTemporaryFolderGoesToTheTrashNotAway) {
    using hiddentemporary::Kind;
    // Both kinds appear with and without an ignore file. The names all differ, so each file can be
    // found in the Trash under its own name without a number.
    const struct {
        std::string name;
        Kind kind;
        std::string text;
        bool ignoreFile;
    } cases[] = {
        {".env", Kind::swap, "PREVIOUS=1\n", false},
        {".env.local", Kind::partial, "NEW_LOCAL=1\n", false},
        {"prod.env", Kind::swap, "PREVIOUS_PROD=1\n", false},
        {".env.test", Kind::swap, "PREVIOUS_TEST=1\n", true},
        {".env.staging", Kind::partial, "NEW_STAGING=1\n", true},
    };
    for (const auto& c : cases) {
        // Made by hand and locked by nobody, which is what makes these folders abandoned.
        const auto folder = hiddentemporary::folderNameFor(c.name, randomUuid(), c.kind);
        dir.write("project/" + folder + "/" + c.name, c.text);
        if (c.ignoreFile)
            dir.write("project/" + folder + "/.gitignore", "*\n");
    }
    // Ones that were left empty, or with their .gitignore alone, go too.
    fs::create_directory(project /
                         hiddentemporary::folderNameFor(".env", randomUuid(), Kind::swap));
    dir.write("project/" + hiddentemporary::folderNameFor(".env", randomUuid(), Kind::partial) +
                  "/.gitignore",
              "*\n");

    // The write is for a name that none of the leftovers stands for, so the clean-up has to cover
    // the whole folder.
    EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / "x.env"), false, 0600,
                         moveToTrash);
    // The ignore files go along with their folders; just the text that a user could miss is sent
    // to the Trash.
    EXPECT_EQ(namesIn(project), std::vector<std::string>{"x.env"});
    for (const auto& c : cases) {
        EXPECT_EQ(test::readFile(trash.folder() / "files" / c.name), c.text) << c.name;
        // The origin is the name in the project, not the path inside the temporary folder, so a
        // restored file goes back to its proper place.
        EXPECT_NE(test::readFile(trash.folder() / "info" / (c.name + ".trashinfo"))
                      .find("\nPath=" + (project / c.name).string() + "\n"),
                  std::string::npos)
            << c.name;
    }
}

// A temporary folder keeps its .gitignore for as long as anything else is in it: a leftover that
// can't go to the Trash stays ignored, and goes, .gitignore and all, once it can.
TEST_F(EnvFileWriterTest, ALeftoverKeepsItsIgnoreFileUntilItIsInTheTrash) {
    const auto folder =
        hiddentemporary::folderNameFor(".env", randomUuid(), hiddentemporary::Kind::swap);
    dir.write("project/" + folder + "/.env", "PREVIOUS=1\n");
    dir.write("project/" + folder + "/.gitignore", "*\n");
    // The error names the leftover by its path within the project, so that the user can find it in
    // its temporary folder.
    EXPECT_EQ(writeWhileTheTrashIsFull(),
              EnvWriteError::leftoverTrashFailed(folder + "/.env", "The Trash is full."));
    // The order of the clean-up matters: if the ignore file went first, a failed move would leave
    // the old secrets visible to git.
    EXPECT_EQ(namesIn(project / folder), (std::vector<std::string>{".env", ".gitignore"}));
    EXPECT_EQ(test::readFile(project / folder / ".gitignore"), "*\n");

    // The same leftover with a Trash that works: now the folder goes and the write succeeds.
    EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / "x.env"), false, 0600,
                         moveToTrash);
    EXPECT_EQ(namesIn(project), std::vector<std::string>{"x.env"});
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env"), "PREVIOUS=1\n");
}

// A leftover that can't go to the Trash stops the write, and the refusal names it: it is not the
// file at the name, which a new file doesn't even have.
TEST_F(EnvFileWriterTest, ALeftoverThatCantGoToTheTrashIsWhatTheRefusalNames) {
    using hiddentemporary::Kind;
    const EnvFileWriter::Trash full = [](const fs::path&, const fs::path&) -> fs::path {
        throw MoveToTrashError("The Trash is full.");
    };
    // Covers a new file and a replace with a leftover folder, and a new file with a leftover in
    // the older, hidden form. existing also serves as the replace argument.
    const struct {
        std::string name;
        bool existing;
        // The leftover as a path in the folder: a temporary folder's file, or a hidden name that
        // earlier versions left beside the file.
        std::string leftover;
    } cases[] = {
        {".env.local", false,
         hiddentemporary::folderNameFor(".env", randomUuid(), Kind::swap) + "/.env"},
        {".env", true, hiddentemporary::folderNameFor(".env", randomUuid(), Kind::swap) + "/.env"},
        {".env.local", false, hiddentemporary::nameFor(".env", randomUuid(), Kind::partial)},
    };
    int k = 0;
    for (const auto& c : cases) {
        // Each case gets a folder of its own, 0, 1 and 2, because a leftover that can't be moved
        // would stop the following cases too.
        const fs::path folder = project / std::to_string(k++);
        test::writeText(folder / c.leftover, "PREVIOUS=1\n");
        if (c.existing)
            test::writeText(folder / c.name, "OLD=1\n");
        const auto error = errorOf([&] {
            EnvFileWriter::write("A=1\n", EnvFileWriter::destination(folder / c.name), c.existing,
                                 0600, full);
        });
        // In the second case .env itself would have to be moved as well. The error still names the
        // leftover, so the clean-up comes before the replaced file is touched.
        EXPECT_EQ(error, EnvWriteError::leftoverTrashFailed(c.leftover, "The Trash is full."))
            << c.name;
        EXPECT_EQ(error.message(), "A file that an interrupted write left here (" + c.leftover +
                                       ") couldn't be moved to the Trash, so nothing was written. "
                                       "The Trash is full.")
            << c.name;
        // Nothing may be lost by the refusal: the leftover keeps its text, and the name is as it
        // was before.
        EXPECT_EQ(test::readFile(folder / c.leftover), "PREVIOUS=1\n") << c.name;
        if (c.existing)
            EXPECT_EQ(test::readFile(folder / c.name), "OLD=1\n");
        else
            EXPECT_FALSE(fs::exists(folder / c.name));
    }
}

// Every temporary folder a write makes holds a .gitignore that ignores everything in it before
// the new file, or the file it replaces, is put there.
TEST_F(EnvFileWriterTest, EveryTemporaryFolderIgnoresItselfBeforeAFileIsInIt) {
    // A new file on a system with unnamed files isn't listed, because it needs no temporary folder
    // and there would be nothing to look at.
    const struct {
        std::string name;
        EnvFileWriter::Overrides fileSystem;
        bool replace;
    } cases[] = {
        {"a new file without unnamed files", {.unnamedTemporary = false}, false},
        {"a replace that swaps names", {}, true},
        {"a replace without unnamed files", {.unnamedTemporary = false}, true},
        {"a replace without swapping names", {.exchange = false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder root;
        const fs::path folder = root / "project";
        fs::create_directory(folder);
        if (c.replace)
            test::writeText(folder / ".env", "OLD=1\n");
        std::vector<std::string> seen;
        // Notes each entry inside a subfolder of the project, together with whether the .gitignore
        // beside it holds "*\n" at that moment.
        auto look = [&] {
            for (const auto& e : fs::recursive_directory_iterator(folder)) {
                const auto relative = e.path().lexically_relative(folder);
                // Skips what lies directly in the project. The path ".env" has one part and is
                // skipped; a temporary folder's name followed by "/.env" has two and is noted.
                if (relative.begin() == relative.end() ||
                    std::next(relative.begin()) == relative.end())
                    continue;
                const auto ignore = e.path().parent_path() / ".gitignore";
                seen.push_back(relative.string() +
                               (test::readText(ignore) == "*\n" ? " ignored" : " shown"));
            }
        };
        auto overrides = c.fileSystem;
        // Together with the look in the Trash callback, this catches the new file before it takes
        // the name and the old one while it is being moved.
        overrides.beforeCommit = look;
        const EnvFileWriter::Trash lookingTrash = [&](const fs::path& p, const fs::path& from) {
            look();
            return trash.moveToTrash(p, from);
        };
        EnvFileWriter::write("NEW=1\n", EnvFileWriter::destination(folder / ".env"), c.replace,
                             0600, lookingTrash, overrides);
        // Without this the loop below would pass when nothing had been seen at all.
        EXPECT_FALSE(seen.empty()) << "no temporary folder was seen";
        for (const auto& entry : seen)
            EXPECT_TRUE(entry.ends_with(" ignored")) << entry;
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{".env"});
        EXPECT_EQ(test::readFile(folder / ".env"), "NEW=1\n");
    }
}

// A write killed at any step leaves nothing that git shows beside the file, whatever the ignore
// file holds: what stays behind keeps the file's own name, in a folder whose name begins with it
// and whose own .gitignore keeps everything in it out.
TEST_F(EnvFileWriterTest, AKilledWriteLeavesNothingGitShows) {
    // The two points at which a child exits: just before the new file takes the name, and when the
    // Trash is asked to take the old one.
    enum class KilledAt { beforeTheName, movingTheOldFileToTheTrash };
    struct Case {
        std::string name;
        bool replace;
        KilledAt killedAt;
        EnvFileWriter::Overrides fileSystem;
    };
    const test::IgnoringRepository repository(dir / "git");
    std::vector<Case> cases;
    // Four names, three file systems and three ways to be killed make 36 cases. A new file has no
    // case for the Trash move, because it moves nothing there.
    for (const std::string name : {".env", ".env.local", ".env.example", "prod.env"}) {
        for (const auto& fileSystem :
             {EnvFileWriter::Overrides{}, EnvFileWriter::Overrides{.unnamedTemporary = false},
              EnvFileWriter::Overrides{.exchange = false}}) {
            cases.push_back({name, false, KilledAt::beforeTheName, fileSystem});
            cases.push_back({name, true, KilledAt::beforeTheName, fileSystem});
            cases.push_back({name, true, KilledAt::movingTheOldFileToTheTrash, fileSystem});
        }
    }
    // Exits before anything is moved, so the old file stays wherever the writer had put it for the
    // move.
    const EnvFileWriter::Trash killed = [](const fs::path&, const fs::path&) -> fs::path {
        ::_exit(0);
    };

    int leftSomething = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(
            c.name + (c.replace ? ", replace" : ", new") +
            (c.killedAt == KilledAt::beforeTheName ? ", before the name" : ", in the Trash move") +
            (c.fileSystem.unnamedTemporary == false ? ", no unnamed file" : "") +
            (c.fileSystem.exchange == false ? ", no swap" : ""));
        const test::TempFolder root;
        const fs::path folder = root / "project";
        fs::create_directory(folder);
        if (c.replace)
            test::writeText(folder / c.name, "OLD=1\n");
        auto overrides = c.fileSystem;
        if (c.killedAt == KilledAt::beforeTheName)
            overrides.beforeCommit = [] { ::_exit(0); };
        const auto d = EnvFileWriter::destination(folder / c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // An exception must not leave this block, or the child would carry on as a second copy
            // of the test run and remove the parent's folders.
            try {
                EnvFileWriter::write("NEW=1\n", d, c.replace, 0600,
                                     c.killedAt == KilledAt::beforeTheName ? moveToTrash : killed,
                                     overrides);
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Status 0 comes from the two kill points alone. A write that finished or threw ends with
        // 1, so the case can't pass without its kill.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // A replace begins with one file in the folder and a new file with none; anything above
        // that was left by the kill.
        if (namesIn(folder).size() > (c.replace ? 1u : 0u))
            ++leftSomething;

        // Git has to show the same as if the file stood there alone, or nothing at all if the kill
        // left the name empty. The folder is compared under each of the ignore patterns.
        for (std::size_t p = 0; p < test::IgnoringRepository::patterns.size(); ++p)
            EXPECT_EQ(repository.status(p, folder),
                      repository.shownAlone(p, c.name, fs::exists(folder / c.name)))
                << "with " << test::IgnoringRepository::describe(p);
    }
    // If no kill had left anything behind, the comparisons with git would prove nothing.
    EXPECT_GT(leftSomething, 0);
}

// A swap name that no writer holds may hold the file a killed replace took from the name: the
// next write sends it to the Trash as coming from that name, and never removes it. One a living
// writer holds, and one of another file name's shape, stay.
TEST_F(EnvFileWriterTest, AbandonedSwapGoesToTheTrashNotAway) {
    using hiddentemporary::Kind;
    const auto abandoned = hiddentemporary::nameFor(".env", randomUuid(), Kind::swap);
    const auto abandonedLocal = hiddentemporary::nameFor(".env.local", randomUuid(), Kind::swap);
    const auto live = hiddentemporary::nameFor(".env", randomUuid(), Kind::swap);
    const auto other = hiddentemporary::nameFor("notes.txt", randomUuid(), Kind::swap);
    dir.write("project/" + abandoned, "PREVIOUS=1\n");
    dir.write("project/" + abandonedLocal, "PREVIOUS_LOCAL=1\n");
    dir.write("project/" + live, "x");
    dir.write("project/" + other, "x");
    UniqueFd held(::open((project / live).c_str(), O_RDONLY | O_CLOEXEC));
    // A lock marks a temporary whose writer still lives. flock ties it to this open file and not
    // to the process, so the writer's own attempt in the same process still meets it; it lasts
    // until held is closed.
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    // The Trash refuses first, to show that an abandoned swap is kept when it can't be moved, and
    // that the new file isn't written in that case.
    const auto refusal = writeWhileTheTrashIsFull();
    EXPECT_EQ(refusal.kind(), Case::leftoverTrashFailed);
    EXPECT_EQ(test::readFile(project / abandoned), "PREVIOUS=1\n");
    EXPECT_FALSE(fs::exists(project / "x.env"));

    EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / "x.env"), false, 0600,
                         moveToTrash);
    // The locked name and the one for notes.txt remain, and both abandoned ones are gone.
    std::vector<std::string> expected = {live, other, "x.env"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(project), expected);
    // Each leftover arrives under the name it stood for, which is read from its temporary name.
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env"), "PREVIOUS=1\n");
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env.local"), "PREVIOUS_LOCAL=1\n");
    EXPECT_NE(test::readFile(trash.folder() / "info" / ".env.trashinfo")
                  .find("\nPath=" + (project / ".env").string() + "\n"),
              std::string::npos);
}

TEST(FreedesktopTrash, DataHomeFollowsTheEnvironment) {
    // An absolute first argument is used as it is. A relative or null one is passed over in favour
    // of .local/share in the home folder.
    EXPECT_EQ(FreedesktopTrash::dataHome("/x/data", "/home/u"), fs::path("/x/data"));
    EXPECT_EQ(FreedesktopTrash::dataHome("relative", "/home/u"), fs::path("/home/u/.local/share"));
    EXPECT_EQ(FreedesktopTrash::dataHome(nullptr, "/home/u"), fs::path("/home/u/.local/share"));
}

TEST(FreedesktopTrash, PathIsPercentEncodedAndAMissingFileFails) {
    test::TempFolder dir;
    FreedesktopTrash trash(dir / "data");
    auto file = dir.write("a b%.env", "x");
    // Called without an origin, so the file's own path is recorded.
    auto inTrash = trash.moveToTrash(file);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::readFile(inTrash), "x");
    auto info = test::readFile(trash.folder() / "info" / "a b%.env.trashinfo");
    // Only the recorded path is encoded, a space as %20 and a percent sign as %25, while slashes
    // stay. The file and its record keep their plain names in the Trash.
    EXPECT_NE(info.find("Path=" + dir.path().string() + "/a%20b%25.env\n"), std::string::npos);
    // The file has already been moved, so there is nothing left at the path to take.
    EXPECT_THROW(trash.moveToTrash(file), MoveToTrashError);
}

// A replace in a folder on another drive than the home Trash sends the old file to that drive's
// trash, recorded as coming from its own name (relative to the drive's top directory), whichever
// way the file system lets the new file take the name.
TEST(EnvFileWriterOnAnotherDrive, AReplaceSendsTheOldFileToThatDrivesTrash) {
    test::TempFolder dir;
    test::AnotherDriveFolder drive(dir.path());
    // A machine that can't provide a second drive skips the test and says what is lacking.
    if (!drive.missing().empty())
        GTEST_SKIP() << drive.missing();
    const struct {
        std::string name;
        EnvFileWriter::Overrides fileSystem;
    } cases[] = {
        {"swapping names", {}},
        {"without unnamed files", {.unnamedTemporary = false}},
        {"without swapping names", {.exchange = false}},
    };
    const fs::path top = drive / "top";
    // The last argument answers what the top directory of a path's drive is, so the folder top
    // plays that part for every path.
    const FreedesktopTrash trash(dir / "data", Date::now, [top](const fs::path&) { return top; });
    const EnvFileWriter::Trash moveToTrash = [&](const fs::path& p, const fs::path& from) {
        return trash.moveToTrash(p, from);
    };
    // The drive's trash carries the number of the effective user, so users of one drive don't
    // share it.
    const fs::path trashFolder = top / (".Trash-" + std::to_string(::geteuid()));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one trash, so the numbers keep the recorded paths project0/.env to
        // project2/.env apart.
        const std::string project = "project" + std::to_string(n++);
        test::writeText(top / project / ".env", "OLD=1\n");
        const auto written =
            EnvFileWriter::write("NEW=1\n", EnvFileWriter::destination(top / project / ".env"),
                                 true, 0600, moveToTrash, c.fileSystem);
        EXPECT_EQ(written, top / project / ".env");
        EXPECT_EQ(test::readFile(written), "NEW=1\n");
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(top / project))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{".env"});

        // The later files can't all be called .env in the shared trash, so the right one is found
        // by its recorded path. stem() then drops the last ending: ".env.2.trashinfo" leads to the
        // file ".env.2".
        std::optional<std::string> trashed;
        for (const auto& e : fs::directory_iterator(trashFolder / "info")) {
            const auto info = test::readFile(e.path());
            if (info.find("\nPath=" + project + "/.env\n") != std::string::npos)
                trashed = test::readFile(trashFolder / "files" / e.path().stem());
        }
        // If no record had this path, trashed would still be empty and the comparison would fail.
        EXPECT_EQ(trashed, "OLD=1\n");
    }
    EXPECT_FALSE(fs::exists(dir / "data")) << "the home Trash was used";
}

// Earlier writers parked the file they replaced under a partial name; one killed there left the
// user's previous .env hidden under it. The next write sends it to the Trash, never away.
TEST_F(EnvFileWriterTest, AbandonedPartialGoesToTheTrashNotAway) {
    // This is the hidden file form, directly in the project and without a folder or an ignore file
    // around it.
    const auto abandoned =
        hiddentemporary::nameFor(".env", randomUuid(), hiddentemporary::Kind::partial);
    dir.write("project/" + abandoned, "PREVIOUS=1\n");
    EnvFileWriter::write("A=1\n", EnvFileWriter::destination(project / "x.env"), false, 0600,
                         moveToTrash);
    EXPECT_EQ(namesIn(project), std::vector<std::string>{"x.env"});
    // The file is filed under .env, the name it stood for, although the write was for x.env.
    EXPECT_EQ(test::readFile(trash.folder() / "files" / ".env"), "PREVIOUS=1\n");
}
