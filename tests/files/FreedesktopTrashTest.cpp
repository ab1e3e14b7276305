#include "core/files/FreedesktopTrash.h"
#include "core/files/MountTop.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/Uuid.h"
#include "tests/files/TempFolder.h"
#include "tests/support/AnotherDriveFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;
namespace fs = std::filesystem;

namespace {

constexpr int trials = 60;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isCompleteInfo(const std::string& text) {
    return text.starts_with("[Trash Info]\nPath=") &&
           text.find("\nDeletionDate=") != std::string::npos && text.ends_with("\n");
}

const std::string theirs =
    "[Trash Info]\nPath=/elsewhere/theirs\nDeletionDate=2025-03-05T12:00:00\n";

class FreedesktopTrashTest : public ::testing::Test {
  protected:
    test::TempFolder dir;
    FreedesktopTrash trash{dir / "data"};
    fs::path info = trash.folder() / "info";
    fs::path files = trash.folder() / "files";

    void SetUp() override {
        fs::create_directories(info);
        fs::create_directories(files);
    }
};

} // namespace

// A move killed at any moment leaves no info file half-written; one it left without its item is
// cleared by the next move, and another program's info file without an item stays.
TEST_F(FreedesktopTrashTest, AKilledMoveLeavesNoInfoFileWithoutItsItemPastTheNextMove) {
    test::writeText(info / "theirs.trashinfo", theirs);
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> delay(1, 30'000);

    for (int n = 0; n < trials; ++n) {
        SCOPED_TRACE("trial " + std::to_string(n));
        const auto work = dir / ("work" + std::to_string(n));
        fs::create_directories(work);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int i = 0;; ++i) {
                    const auto file = work / (std::to_string(i) + ".env");
                    test::writeText(file, "SECRET=1\n");
                    trash.moveToTrash(file);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the moves failed";

        for (const auto& name : namesIn(info)) {
            if (name.ends_with(".trashinfo")) {
                ASSERT_TRUE(isCompleteInfo(test::readFile(info / name))) << name;
            }
        }

        const auto next = work / "next.env";
        test::writeText(next, "NEXT=1\n");
        trash.moveToTrash(next);
        for (const auto& name : namesIn(info)) {
            ASSERT_TRUE(name.ends_with(".trashinfo")) << name;
            if (name == "theirs.trashinfo")
                continue;
            const auto item = name.substr(0, name.size() - std::string(".trashinfo").size());
            ASSERT_TRUE(fs::exists(fs::symlink_status(files / item))) << name << " has no item";
        }
        ASSERT_EQ(test::readFile(info / "theirs.trashinfo"), theirs);
    }
}

// A move that dies while it writes the info text (here: at a file size limit) leaves no info file
// holding part of it; the file stays where it was, and the next move leaves only complete info
// files, each with its item.
TEST_F(FreedesktopTrashTest, AMoveKilledWhileWritingTheInfoLeavesNoHalfWrittenInfoFile) {
    const auto file = dir.write("killed.env", "SECRET=1\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Longer than the file, shorter than any info text.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            trash.moveToTrash(file);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    for (const auto& name : namesIn(info))
        EXPECT_FALSE(name.ends_with(".trashinfo"))
            << name << " holds " << test::readFile(info / name);
    EXPECT_EQ(test::readFile(file), "SECRET=1\n");

    trash.moveToTrash(file);
    EXPECT_EQ(namesIn(info), std::vector<std::string>{"killed.env.trashinfo"});
    EXPECT_TRUE(isCompleteInfo(test::readFile(info / "killed.env.trashinfo")));
    EXPECT_EQ(test::readFile(trash.folder() / "files" / "killed.env"), "SECRET=1\n");
}

// What a move that was cut short left is known by its record, a second link to the info file
// under a hidden name of its own: only an info file linked to a record that nobody holds, whose
// item never arrived, goes. Other programs' info files have no record and stay.
TEST_F(FreedesktopTrashTest, OnlyInfoFilesOfMovesCutShortWhoseItemNeverArrivedGo) {
    const UniqueFd infoFd(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(infoFd);

    struct Case {
        std::string item;
        bool record;      // a record of ours is linked to the info file
        bool arrived;     // the item is in Trash/files
        bool held;        // a living move holds the record
        bool staysInInfo; // the info file is still there after the next move
    } cases[] = {
        {"cut-short.env", true, false, false, false},     {"arrived.env", true, true, false, true},
        {"moving.env", true, false, true, true},          {"theirs.env", false, false, false, true},
        {"theirs-arrived.env", false, true, false, true},
    };
    std::vector<UniqueFd> held;
    for (const auto& c : cases) {
        const auto infoName = c.item + ".trashinfo";
        test::writeText(info / infoName,
                        "[Trash Info]\nPath=/p/" + c.item + "\nDeletionDate=2025-03-05T12:00:00\n");
        if (c.arrived)
            test::writeText(files / c.item, "x");
        if (!c.record)
            continue;
        const auto record = hiddentemporary::nameFor(infoName, randomUuid());
        ASSERT_EQ(::linkat(infoFd.get(), infoName.c_str(), infoFd.get(), record.c_str(), 0), 0);
        if (c.held) {
            held.emplace_back(::openat(infoFd.get(), record.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.back().get(), LOCK_EX), 0);
        }
    }
    // A record whose info name was taken by another file since: that file stays.
    const auto stale = hiddentemporary::nameFor("replaced.env.trashinfo", randomUuid());
    test::writeText(info / stale, "ours");
    test::writeText(info / "replaced.env.trashinfo", theirs);

    test::writeText(dir / "next.env", "NEXT=1\n");
    trash.moveToTrash(dir / "next.env");

    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(info / (c.item + ".trashinfo")), c.staysInInfo) << c.item;
    EXPECT_EQ(test::readFile(info / "replaced.env.trashinfo"), theirs);
    std::size_t records = 0;
    for (const auto& name : namesIn(info))
        if (!name.ends_with(".trashinfo"))
            ++records;
    EXPECT_EQ(records, 1u) << "only the held record stays";
}

namespace {

void makeFolder(const fs::path& folder, mode_t mode) {
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

// A trash folder with its files and info folders, each at its mode.
void makeParts(const fs::path& trash, mode_t mode, mode_t files, mode_t info) {
    makeFolder(trash / "files", files);
    makeFolder(trash / "info", info);
    makeFolder(trash, mode);
}

// A folder that belongs to another user than this process's; only root can make one.
void makeOthersFolder(const fs::path& folder) {
    makeFolder(folder, 0700);
    ASSERT_EQ(::chown(folder.c_str(), test::ordinaryUserId, test::ordinaryUserId), 0) << folder;
}

void makeLink(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
}

// A file on another drive than the home Trash, with the top directory of that drive chosen by the
// test: a folder of its own on /dev/shm, so the shared trash folders can be tried without touching
// the drive's real ones.
class FreedesktopTrashOnAnotherDrive : public ::testing::Test {
  protected:
    test::TempFolder dir;
    test::AnotherDriveFolder drive{dir.path()};
    const std::string uid = std::to_string(::geteuid());

    void SetUp() override {
        if (!drive.missing().empty())
            GTEST_SKIP() << drive.missing();
    }

    FreedesktopTrash trashWithTop(const fs::path& top) const {
        return FreedesktopTrash(dir / "data", Date::now, [top](const fs::path&) { return top; });
    }

    // A new top directory that `prepare` sets up, holding "my app/.env".
    fs::path topWithFile(const std::function<void(const fs::path& top)>& prepare) {
        const fs::path top = drive / ("top" + std::to_string(tops_++));
        fs::create_directory(top);
        prepare(top);
        test::writeText(top / "my app" / ".env", "OLD=1\n");
        return top;
    }

  private:
    int tops_ = 0;
};

} // namespace

// The drive's trash is the user's folder in a shared .Trash only when that is a real folder with
// the sticky bit and the user's folder in it is no link, is the user's alone to write to, and has
// files and info folders of the user's; otherwise .Trash-$uid. Either is made private to the
// user, and the info file records the path relative to the top directory.
TEST_F(FreedesktopTrashOnAnotherDrive, TheSharedTrashIsUsedOnlyWhenItIsSafe) {
    const struct Case {
        std::string name;
        std::function<void(const fs::path& top)> prepare;
        std::string trash;
        bool needsSecondUser = false;
    } cases[] = {
        {"no shared trash", [](const fs::path&) {}, ".Trash-" + uid},
        {"a shared trash with the sticky bit",
         [](const fs::path& top) { makeFolder(top / ".Trash", 01777); }, ".Trash/" + uid},
        {"a shared trash without the sticky bit",
         [](const fs::path& top) { makeFolder(top / ".Trash", 0777); }, ".Trash-" + uid},
        {"a link to a folder with the sticky bit",
         [](const fs::path& top) {
             makeFolder(top / "elsewhere", 01777);
             makeLink("elsewhere", top / ".Trash");
         },
         ".Trash-" + uid},
        {"a file named .Trash", [](const fs::path& top) { test::writeText(top / ".Trash", "x"); },
         ".Trash-" + uid},
        {"a link in the shared trash in place of the user's folder",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / "elsewhere", 0700);
             makeLink("../elsewhere", top / ".Trash" / uid);
         },
         ".Trash-" + uid},
        {"the user's folder in the shared trash already",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / ".Trash" / uid / "info", 0700);
             ::chmod((top / ".Trash" / uid).c_str(), 0700);
         },
         ".Trash/" + uid},
        {"the user's folder in the shared trash, writable by its group",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / ".Trash" / uid, 0770);
         },
         ".Trash-" + uid},
        {"the user's folder in the shared trash, writable by others",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / ".Trash" / uid, 0703);
         },
         ".Trash-" + uid},
        {"another user's folder at the user's name in the shared trash",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeOthersFolder(top / ".Trash" / uid);
         },
         ".Trash-" + uid, true},
        {"the user's folder in the shared trash, its files folder writable by its group",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeParts(top / ".Trash" / uid, 0700, 0770, 0700);
         },
         ".Trash-" + uid},
        {"the user's folder in the shared trash, its info folder writable by others",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeParts(top / ".Trash" / uid, 0700, 0700, 0702);
         },
         ".Trash-" + uid},
        {"another user's files folder in the user's folder in the shared trash",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / ".Trash" / uid, 0700);
             makeOthersFolder(top / ".Trash" / uid / "files");
         },
         ".Trash-" + uid, true},
        {"another user's info folder in the user's folder in the shared trash",
         [this](const fs::path& top) {
             makeFolder(top / ".Trash", 01777);
             makeFolder(top / ".Trash" / uid, 0700);
             makeOthersFolder(top / ".Trash" / uid / "info");
         },
         ".Trash-" + uid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsSecondUser && ::geteuid() != 0) {
            std::printf("  skipped: %s needs a second user, made by root\n", c.name.c_str());
            continue;
        }
        const fs::path top = topWithFile(c.prepare);
        const auto file = top / "my app" / ".env";
        const auto inTrash = trashWithTop(top).moveToTrash(file);
        EXPECT_EQ(inTrash, top / c.trash / "files" / ".env");
        EXPECT_EQ(test::readFile(top / c.trash / "files" / ".env"), "OLD=1\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        EXPECT_EQ(test::modeOf(top / c.trash), 0700u);
        const auto info = test::readFile(top / c.trash / "info" / ".env.trashinfo");
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=my%20app/.env\nDeletionDate=")) << info;
        if (fs::exists(top / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(top / "elsewhere"));
        }
        EXPECT_FALSE(fs::exists(dir / "data")) << "the home Trash was used";
    }
}

// A drive whose trash folder is a link or no folder, someone else's to write to, or holds another
// user's files or info folder, is refused with a sentence that says so, and the file stays where
// it was.
TEST_F(FreedesktopTrashOnAnotherDrive, ADriveWithoutAUsableTrashIsRefusedAndTheFileStays) {
    const std::string own = ".Trash-" + uid;
    const struct Case {
        std::string name;
        std::function<void(const fs::path& top)> prepare;
        // The folder the sentence names, from the top directory, and what it says of it.
        std::string folder;
        bool writableByOthers = false;
        bool needsSecondUser = false;
    } cases[] = {
        {"a link to a folder of the user's",
         [&](const fs::path& top) {
             makeFolder(top / "elsewhere", 0700);
             makeLink("elsewhere", top / own);
         },
         own},
        {"a file", [&](const fs::path& top) { test::writeText(top / own, "x"); }, own},
        {"the user's own, writable by its group",
         [&](const fs::path& top) { makeFolder(top / own, 0770); }, own, true},
        {"the user's own, writable by others",
         [&](const fs::path& top) { makeFolder(top / own, 0707); }, own, true},
        {"the user's own, writable by everyone",
         [&](const fs::path& top) { makeFolder(top / own, 0777); }, own, true},
        {"the user's own at 0755, its files folder writable by its group",
         [&](const fs::path& top) { makeParts(top / own, 0755, 0775, 0755); }, own + "/files",
         true},
        {"the user's own at 0755, its files folder writable by others",
         [&](const fs::path& top) { makeParts(top / own, 0755, 0757, 0700); }, own + "/files",
         true},
        {"the user's own at 0755, its info folder writable by its group",
         [&](const fs::path& top) { makeParts(top / own, 0755, 0755, 0770); }, own + "/info", true},
        {"the user's own at 0755, its info folder writable by others",
         [&](const fs::path& top) { makeParts(top / own, 0755, 0700, 0703); }, own + "/info", true},
        {"another user's files folder in it",
         [&](const fs::path& top) {
             makeFolder(top / own, 0700);
             makeOthersFolder(top / own / "files");
         },
         own + "/files", false, true},
        {"another user's info folder in it",
         [&](const fs::path& top) {
             makeFolder(top / own, 0700);
             makeOthersFolder(top / own / "info");
         },
         own + "/info", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsSecondUser && ::geteuid() != 0) {
            std::printf("  skipped: %s needs a second user, made by root\n", c.name.c_str());
            continue;
        }
        const fs::path top = topWithFile(c.prepare);
        const auto file = top / "my app" / ".env";
        const std::string named = (top / c.folder).string();
        try {
            trashWithTop(top).moveToTrash(file);
            ADD_FAILURE() << "moved";
        } catch (const MoveToTrashError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The Trash on the file's drive can't be used: " +
                          (c.writableByOthers ? "other users can write to " + named + "."
                                              : named + " isn't a folder of yours."));
        }
        EXPECT_EQ(test::readFile(file), "OLD=1\n");
        if (fs::exists(top / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(top / "elsewhere"));
        }
    }
}

// A .Trash-$uid that no one else can write to is used as it is, whatever its own mode and its
// parts' allow the user's group and others to read.
TEST_F(FreedesktopTrashOnAnotherDrive, ATrashWhosePartsNoOneElseCanWriteToIsUsed) {
    const std::string own = ".Trash-" + uid;
    const fs::path top =
        topWithFile([&](const fs::path& top) { makeParts(top / own, 0755, 0755, 0755); });
    const auto file = top / "my app" / ".env";
    EXPECT_EQ(trashWithTop(top).moveToTrash(file), top / own / "files" / ".env");
    EXPECT_EQ(test::readFile(top / own / "files" / ".env"), "OLD=1\n");
    EXPECT_TRUE(fs::exists(top / own / "info" / ".env.trashinfo"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
}

// Permissions hold root back from nothing, so these run as an ordinary user: a top directory the
// user can't write to, and a trash folder of another user's at the user's name.
TEST_F(FreedesktopTrashOnAnotherDrive, ATrashTheUserCantMakeOrThatIsAnotherUsersIsRefused) {
    const bool asRoot = ::geteuid() == 0;
    const uid_t user = asRoot ? test::ordinaryUserId : ::geteuid();
    ASSERT_EQ(::chmod(drive.path().c_str(), 0711), 0);
    const struct Case {
        std::string name;
        bool othersFolder;
        std::string sentence;
    } cases[] = {
        {"a top directory the user can't write to", false,
         "The Trash on the file's drive can't be used (Permission denied)."},
        {"another user's trash folder", true,
         "The Trash on the file's drive can't be used: " +
             (drive / "top1" / (".Trash-" + std::to_string(user))).string() +
             " isn't a folder of yours."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path top = drive / ("top" + std::to_string(n++));
        if (c.othersFolder && !asRoot) {
            std::printf("  skipped: %s needs a second user, made by root\n", c.name.c_str());
            continue;
        }
        makeFolder(top / "app", 0700);
        test::writeText(top / "app" / ".env", "OLD=1\n");
        ASSERT_EQ(::chown((top / "app").c_str(), user, user), 0);
        ASSERT_EQ(::chown((top / "app" / ".env").c_str(), user, user), 0);
        if (c.othersFolder)
            makeFolder(top / (".Trash-" + std::to_string(user)), 0777);
        else
            ASSERT_EQ(::chmod(top.c_str(), 0555), 0);
        EXPECT_TRUE(test::holdsForAnOrdinaryUser([&]() -> std::string {
            try {
                trashWithTop(top).moveToTrash(top / "app" / ".env");
                return "moved";
            } catch (const MoveToTrashError& e) {
                return e.what() == c.sentence ? "" : std::string("said ") + e.what();
            }
        }));
        ::chmod(top.c_str(), 0755);
        EXPECT_EQ(test::readFile(top / "app" / ".env"), "OLD=1\n");
    }
}

// With the drive's own top directory, found from the file: /dev/shm is a mount of its own.
TEST_F(FreedesktopTrashOnAnotherDrive, AFileOnAnotherDriveGoesToTheTrashAtTheTopOfThatDrive) {
    const auto file = drive / "project" / "a b.env";
    test::writeText(file, "OLD=1\n");
    EXPECT_EQ(mountTopOf(file.parent_path()), fs::path(test::AnotherDriveFolder::drive));
    EXPECT_EQ(mountTopOf("/"), fs::path("/"));
    EXPECT_EQ(mountTopOf(drive / "absent"), fs::path());

    const auto inTrash = FreedesktopTrash(dir / "data").moveToTrash(file);
    EXPECT_EQ(inTrash.parent_path(), test::AnotherDriveFolder::trash() / "files");
    EXPECT_EQ(test::readFile(inTrash), "OLD=1\n");
    EXPECT_FALSE(fs::exists(file));
    const auto trashed = drive.trashedFrom(drive.path().filename().string() + "/project/a%20b.env");
    ASSERT_TRUE(trashed);
    EXPECT_EQ(trashed->item, inTrash);
    EXPECT_FALSE(fs::exists(dir / "data")) << "the home Trash was used";
}
