#include "core/files/FreedesktopTrash.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/Uuid.h"
#include "tests/files/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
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
