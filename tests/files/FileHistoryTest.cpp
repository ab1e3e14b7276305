/*
 * Exercises the on-disk history of file edits. record() makes one folder per change, with a
 * description in entry.json and optional copies of the content before and after; entries() lists
 * those folders, and discard() removes one. The fixture places the history under a temporary home
 * and replaces newUuid with a counter, so ids and folder names can be predicted. Tests also
 * replace writeFile to break a recording and clock to age one, or alter the folders by hand
 * between calls.
 */
#include "core/files/FileHistory.h"

#include "core/files/FileErrors.h"
#include "core/store/IsoDate.h"
#include "tests/files/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orrindel {
namespace {

using test::modeOf;
using test::readText;
using test::TempFolder;
using test::writeText;

// The parsed value is used without a check, so the text must be a valid timestamp. The fraction
// adds part of a second, to show what becomes of it when stored.
Date at(const std::string& iso, double fraction = 0) {
    return Date::fromUnix(isodate::parse(iso)->unixSeconds() + fraction);
}

class FileHistoryTest : public ::testing::Test {
  protected:
    TempFolder home;
    FileHistory history = FileHistory::atHome(home.path(), std::nullopt);
    int uuidCounter = 0;

    void SetUp() override {
        // Gives ids ending in 000000000001, 000000000002 and so on. Each text has 36 characters,
        // which fits the buffer with its terminator.
        history.newUuid = [this] {
            char text[40];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++uuidCounter);
            return std::string(text);
        };
    }

    // Calls without a date share one second and differ only in their uuid.
    FileHistoryEntry recordBoth(Date date = at("2025-01-31T14:05:09Z")) {
        return history.record("/home/ada/.zshrc", "Edited", toBytes("old\n"), toBytes("new\n"),
                              FileHistoryEntry::Markers{"# s", "# e"}, std::nullopt, date);
    }
};

TEST_F(FileHistoryTest, LivesInThePrivateDataFolder) {
    EXPECT_EQ(history.root, home.path() / ".local/share/Orrindel/File History");
    EXPECT_EQ(FileHistory::atHome(home.path(), "/x/data").root, "/x/data/Orrindel/File History");
    // A relative data folder is ignored and the default under the home is used, so the history
    // never depends on the working directory.
    EXPECT_EQ(FileHistory::atHome(home.path(), "relative").root, history.root);
}

TEST_F(FileHistoryTest, RecordingWritesPrivateFoldersCopiesAndSortedJson) {
    const auto entry = recordBoth(at("2025-01-31T12:00:00Z", 0.9));
    EXPECT_EQ(entry.id, "2025-01-31T12:00:00Z-00000000-0000-4000-8000-000000000001");
    EXPECT_TRUE(isEntryId(entry.id));
    // The 0.9 seconds are cut off, not rounded up to 12:00:01. The returned entry therefore equals
    // the one read back from entry.json, which stores whole seconds.
    EXPECT_EQ(isodate::format(entry.date), "2025-01-31T12:00:00Z");

    EXPECT_EQ(modeOf(history.root.parent_path()), 0700u);
    EXPECT_EQ(modeOf(history.root), 0700u);
    const auto folder = history.root / entry.id;
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* name : {"before", "written", "entry.json"})
        EXPECT_EQ(modeOf(folder / name), 0600u) << name;

    EXPECT_EQ(*readText(folder / "before"), "old\n");
    EXPECT_EQ(*readText(folder / "written"), "new\n");
    EXPECT_EQ(entry.beforeSHA256, FileHistory::sha256Hex(toBytes("old\n")));
    // The digest of no bytes is a well-known constant, which ties the function to standard SHA-256
    // in lower-case hex.
    EXPECT_EQ(FileHistory::sha256Hex({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    const std::string json = *readText(folder / "entry.json");
    const std::vector<std::string> keys = {"action",  "beforeSHA256", "date",         "id",
                                           "markers", "path",         "writtenSHA256"};
    // Position 0 holds the opening brace, so even the first key lies beyond it. Rising positions
    // then prove that the keys are in alphabetical order.
    std::size_t last = 0;
    for (const auto& key : keys) {
        const auto at = json.find("\"" + key + "\"");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_NE(json.find('\n'), std::string::npos);
    EXPECT_EQ(FileHistoryEntry::fromJson(json), entry);
    EXPECT_EQ(history.entries(), std::vector<FileHistoryEntry>{entry});
    EXPECT_EQ(*history.beforeCopy(entry), toBytes("old\n"));
}

TEST_F(FileHistoryTest, ModesHoldWhateverTheUmask) {
    // A mask that takes the owner's own bits away must not lock the user out of the history or
    // leave the copies read-only.
    const mode_t old = ::umask(0277);
    std::optional<FileHistoryEntry> entry;
    // The exception is caught here so that the mask is put back on either path; otherwise it would
    // stay in force for the tests that follow.
    try {
        entry = recordBoth();
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    ::umask(old);
    ASSERT_TRUE(entry);
    // The mask leaves only 0500 of the owner's bits, so 0700 would become 0500 and 0600 would
    // become 0400. These modes hold only because they are set again after creation.
    EXPECT_EQ(modeOf(history.root.parent_path()), 0700u);
    EXPECT_EQ(modeOf(history.root), 0700u);
    const auto folder = history.root / entry->id;
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* name : {"before", "written", "entry.json"})
        EXPECT_EQ(modeOf(folder / name), 0600u) << name;
}

TEST_F(FileHistoryTest, EntryWithoutCopiesHasOnlyItsDescription) {
    const auto entry = history.record("/p", "Created", std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, at("2025-01-31T14:05:09Z"));
    EXPECT_FALSE(entry.beforeSHA256);
    EXPECT_FALSE(entry.writtenSHA256);
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(history.root / entry.id))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"entry.json"});
    const auto json = nlohmann::json::parse(*readText(history.root / entry.id / "entry.json"));
    // Absent values leave their keys out entirely instead of writing them as null.
    EXPECT_FALSE(json.contains("beforeSHA256"));
    EXPECT_FALSE(json.contains("writtenSHA256"));
    EXPECT_FALSE(json.contains("markers"));
    // Asking for a copy that was never made gives nothing and doesn't throw.
    EXPECT_FALSE(history.beforeCopy(entry));
}

TEST_F(FileHistoryTest, FailedWriterLeavesNoEntryFolder) {
    history.writeFile = [](const std::filesystem::path& file, const Bytes& bytes) {
        // Fails on one of the two copies, so the recording stops partway. Other files still go
        // through the real writer.
        if (file.filename() == "written") {
            errno = ENOSPC;
            throw fileWriteError(file);
        }
        FileHistory::writeNewFile(file, bytes);
    };
    EXPECT_THROW(recordBoth(), FileWriteError);
    // The whole entry folder has to go, including whatever had already been written into it.
    EXPECT_TRUE(std::filesystem::is_empty(history.root));
}

TEST_F(FileHistoryTest, UnsafeRootRefusesEveryWrite) {
    std::filesystem::create_directories(history.root);
    // The folder above may be shared-readable; the root itself may not.
    ::chmod(history.root.parent_path().c_str(), 0755);
    ::chmod(history.root.c_str(), 0755);
    try {
        recordBoth();
        FAIL() << "recorded into a shared folder";
    } catch (const FileHistory::UnsafeLocation& error) {
        // The error names the root and not its parent, whose 0755 mode is allowed.
        EXPECT_EQ(error.path, history.root.string());
        EXPECT_EQ(std::string(error.what()),
                  "Orrindel won't save file history in " + history.root.string() +
                      " because it isn't a private folder owned by you. Nothing was changed.");
    }
    // No such entry exists, yet the complaint is about the location: the root is checked before
    // the id is looked up.
    EXPECT_THROW(history.discard("2025-01-31T14:05:09Z-00000000-0000-4000-8000-000000000001"),
                 FileHistory::UnsafeLocation);
    EXPECT_TRUE(std::filesystem::is_empty(history.root));
}

TEST_F(FileHistoryTest, SymlinkedOrForeignRootIsUnsafe) {
    const TempFolder elsewhere;
    std::filesystem::create_directories(history.root.parent_path());
    ::chmod(history.root.parent_path().c_str(), 0700);
    // Through a link the private copies would land in a folder chosen by whoever made the link, so
    // the root has to be a real folder.
    std::filesystem::create_directory_symlink(elsewhere.path(), history.root);
    EXPECT_THROW(recordBoth(), FileHistory::UnsafeLocation);
    std::filesystem::remove(history.root);
    // Giving a folder to another user takes root, so this half runs only then. The mode is a
    // correct 0700, which leaves the owner as the sole reason for refusal.
    if (::getuid() == 0) {
        std::filesystem::create_directory(history.root);
        ::chmod(history.root.c_str(), 0700);
        ASSERT_EQ(::chown(history.root.c_str(), 65534, 65534), 0);
        EXPECT_THROW(recordBoth(), FileHistory::UnsafeLocation);
    }
}

TEST_F(FileHistoryTest, ListingSkipsWhatItCannotReadAndSortsNewestFirst) {
    EXPECT_TRUE(history.entries().empty()); // no root yet
    const auto older = recordBoth(at("2025-01-01T00:00:00Z"));
    const auto sameSecondFirst = recordBoth(at("2025-02-01T00:00:00Z"));
    const auto sameSecondLater = recordBoth(at("2025-02-01T00:00:00Z"));

    writeText(history.root / "stray-file", "x");
    std::filesystem::create_directory(history.root / "empty");
    // The id is changed to match the folder it goes into, so that only the fractional second in
    // the date makes this entry unreadable. The 20 in the replacement is the length of the
    // timestamp.
    auto fractional = sameSecondFirst;
    fractional.id = "2025-03-01T00:00:00Z-00000000-0000-4000-8000-0000000000AA";
    std::string json = fractional.toJson();
    json.replace(json.find("2025-02-01T00:00:00Z"), 20, "2025-02-01T00:00:00.5Z");
    writeText(history.root / fractional.id / "entry.json", json);
    // This description is valid but carries the id of another folder. Accepting it would list the
    // older entry twice.
    writeText(history.root / "2025-03-02T00:00:00Z-00000000-0000-4000-8000-0000000000BB" /
                  "entry.json",
              older.toJson());

    // The two entries of the same second come out with the later recording first.
    EXPECT_EQ(history.entries(),
              (std::vector<FileHistoryEntry>{sameSecondLater, sameSecondFirst, older}));
}

// Entries of the same second list by when their folders were made, newest first, whatever
// their ids say.
TEST_F(FileHistoryTest, SameSecondEntriesListByFolderCreationNotById) {
    // Uses the creation time where the file system reports one and the change time otherwise.
    // Pairs compare by seconds first, then by nanoseconds.
    auto birth = [&](const FileHistoryEntry& entry) {
        struct statx sx {};
        ::statx(AT_FDCWD, (history.root / entry.id).c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_BTIME | STATX_CTIME, &sx);
        const auto t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
        return std::pair<std::int64_t, std::uint32_t>{t.tv_sec, t.tv_nsec};
    };
    // Counting down makes each later id smaller than the one before: the first entry gets 99 and
    // the next 98. Sorting by id would then give the opposite of the creation order.
    int next = 99;
    history.newUuid = [&] {
        char text[40];
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", next--);
        return std::string(text);
    };
    const auto first = recordBoth();
    // Folder times have a coarse clock: record again until the second folder is newer.
    auto second = recordBoth();
    // The limit makes a file system whose times never differ fail at the assertion below instead
    // of looping forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (birth(second) <= birth(first) && std::chrono::steady_clock::now() < deadline) {
        history.discard(second.id);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        second = recordBoth();
    }
    ASSERT_GT(birth(second), birth(first));
    // Confirms that the ids really run against the creation order; otherwise the last check would
    // prove nothing.
    ASSERT_LT(second.id, first.id);
    EXPECT_EQ(history.entries(), (std::vector<FileHistoryEntry>{second, first}));
}

TEST_F(FileHistoryTest, DiscardRemovesOnlyPlainEntries) {
    const auto entry = recordBoth();
    history.discard(entry.id);
    EXPECT_FALSE(std::filesystem::exists(history.root / entry.id));

    // Differs from a valid id only in its lower-case hex digit. An id becomes part of a path, so
    // anything but the exact form is refused, including "../x", which would lead out of the root.
    const std::string lower = "2025-01-31T14:05:09Z-00000000-0000-4000-8000-00000000000a";
    EXPECT_THROW(history.discard(lower), FileHistory::UnsafeEntry);
    EXPECT_THROW(history.discard("../x"), FileHistory::UnsafeEntry);

    const auto extra = recordBoth();
    writeText(history.root / extra.id / "notes", "x");
    EXPECT_THROW(history.discard(extra.id), FileHistory::UnsafeEntry);
    // The description is still there, so the folder was examined before anything in it was
    // deleted.
    EXPECT_TRUE(std::filesystem::exists(history.root / extra.id / "entry.json"));

    // A link in place of a copy also stops the removal, and the file it points to must survive.
    // The test needs /etc/hostname to exist on the machine.
    const auto linked = recordBoth();
    std::filesystem::remove(history.root / linked.id / "before");
    std::filesystem::create_symlink("/etc/hostname", history.root / linked.id / "before");
    EXPECT_THROW(history.discard(linked.id), FileHistory::UnsafeEntry);
    EXPECT_TRUE(std::filesystem::exists("/etc/hostname"));

    // Here the description is intact but belongs to another entry, so the id inside doesn't match
    // the folder's name.
    const auto other = recordBoth();
    const auto moved = recordBoth();
    std::filesystem::remove(history.root / moved.id / "entry.json");
    std::filesystem::copy_file(history.root / other.id / "entry.json",
                               history.root / moved.id / "entry.json");
    EXPECT_THROW(history.discard(moved.id), FileHistory::UnsafeEntry);
}

// A recording killed after its copies and before its description leaves a folder that no listing
// shows; reading the history removes it once it is clearly abandoned, and nothing else.
TEST_F(FileHistoryTest, ReadingRemovesAbandonedRecordingsOnly) {
    const auto kept = recordBoth();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the counter, which stands at 1, so its entry gets the
    // number 2 expected below. It leaves through _exit, so it runs no destructors and can't delete
    // the temporary folder that the parent still uses.
    if (child == 0) {
        history.writeFile = [](const std::filesystem::path& file, const Bytes& bytes) {
            // The description is written last, so stopping here leaves both copies and no
            // entry.json. Exit status 0 tells the parent that this point was reached; 1 would mean
            // that the recording finished.
            if (file.filename() == "entry.json")
                ::_exit(0);
            FileHistory::writeNewFile(file, bytes);
        };
        recordBoth();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto killed = history.root / "2025-01-31T14:05:09Z-00000000-0000-4000-8000-000000000002";
    ASSERT_TRUE(std::filesystem::exists(killed / "before"));
    ASSERT_TRUE(std::filesystem::exists(killed / "written"));

    // Folders that are not a killed recording of ours.
    const std::string prefix = "2025-01-31T14:05:09Z-00000000-0000-4000-8000-0000000000";
    // E1 has a valid name but holds a file that a recording never makes. E2 has a description,
    // even if a damaged one, and the third folder's name isn't an id. These three must survive.
    writeText(history.root / (prefix + "E1") / "notes", "x");
    writeText(history.root / (prefix + "E2") / "entry.json", "{ damaged");
    writeText(history.root / "not-an-entry" / "before", "x");
    // An empty folder with a valid name looks like a recording stopped before its first copy, so
    // this one is removed along with the killed one.
    std::filesystem::create_directory(history.root / (prefix + "E3"));

    // A recording that may still be under way is left alone.
    EXPECT_EQ(history.entries(), std::vector<FileHistoryEntry>{kept});
    EXPECT_TRUE(std::filesystem::exists(killed));

    // Moves the clock an hour ahead instead of backdating the folders. The kept entry looks just
    // as old but stays, because it has its description.
    history.clock = [] { return Date::fromUnix(static_cast<double>(::time(nullptr)) + 3600); };
    EXPECT_EQ(history.entries(), std::vector<FileHistoryEntry>{kept});
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_FALSE(std::filesystem::exists(history.root / (prefix + "E3")));
    EXPECT_TRUE(std::filesystem::exists(history.root / (prefix + "E1") / "notes"));
    EXPECT_TRUE(std::filesystem::exists(history.root / (prefix + "E2") / "entry.json"));
    EXPECT_TRUE(std::filesystem::exists(history.root / "not-an-entry" / "before"));
    EXPECT_EQ(readText(history.root / kept.id / "before"), "old\n");
}

// A file in a folder whose name is not UTF-8 keeps its exact path: the description holds a
// readable text and the bytes beside it.
TEST_F(FileHistoryTest, PathsThatAreNotUtf8AreKeptByteForByte) {
    // Neither path is valid UTF-8, and JSON text can't hold such bytes as they are.
    const std::string path = "/home/ada/caf\xe9/.zshrc";
    const std::string from = "/home/ada/\xff.bak";
    const auto entry = history.record(path, "Edited", toBytes("old\n"), toBytes("new\n"),
                                      std::nullopt, from, at("2025-01-31T14:05:09Z"));
    EXPECT_EQ(entry.path, path);
    EXPECT_EQ(history.entries(), std::vector<FileHistoryEntry>{entry});

    const auto json = nlohmann::json::parse(*readText(history.root / entry.id / "entry.json"));
    // The readable text shows each bad byte as U+FFFD, which no longer tells which byte it was.
    // The exact path therefore has to come from the key with the bytes.
    EXPECT_EQ(json["path"], "/home/ada/caf\uFFFD/.zshrc");
    EXPECT_EQ(json["importedFrom"], "/home/ada/\uFFFD.bak");
    ASSERT_TRUE(json.contains("pathBytes"));
    ASSERT_TRUE(json.contains("importedFromBytes"));

    // Damaged exact bytes make the entry unreadable rather than point at another file.
    auto damaged = json;
    damaged["pathBytes"] = "***";
    EXPECT_EQ(FileHistoryEntry::fromJson(damaged.dump()), std::nullopt);
    // UTF-8 paths are written as before, with no second key.
    const auto plain = recordBoth();
    EXPECT_FALSE(nlohmann::json::parse(*readText(history.root / plain.id / "entry.json"))
                     .contains("pathBytes"));
}

TEST_F(FileHistoryTest, CopiesNeedAValidId) {
    auto entry = recordBoth();
    // The id names the folder that the copies are read from, so it is checked before any path is
    // built, even for an entry that was really recorded.
    entry.id = "not-an-id";
    EXPECT_THROW(history.beforeCopy(entry), FileHistory::UnsafeEntry);
    EXPECT_THROW(history.writtenCopy(entry), FileHistory::UnsafeEntry);
}

} // namespace
} // namespace orrindel
