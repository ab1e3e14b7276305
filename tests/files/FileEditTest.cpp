/*
 * Tests a two-step edit of a user's file. plan() reads the file and works out the new bytes
 * without writing, then apply() checks that the file still matches the plan, records the change in
 * FileHistory, writes in place and looks at the file again. Failures and outside changes are
 * staged by replacing single functions of FileEdit::IO, which run at known points of apply(). The
 * tests then compare three things that must agree: the error thrown, the bytes on disk and the
 * history entries.
 */
#include "core/files/FileEdit.h"

#include "core/files/FileEncodingError.h"
#include "core/files/FileErrors.h"
#include "core/files/FileUndo.h"
#include "core/files/MarkedBlockErrors.h"
#include "core/store/ErrorMessage.h"
#include "tests/files/TempFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

using test::modeOf;
using test::readText;
using test::TempFolder;
using test::writeText;
namespace fs = std::filesystem;

// The closure holds its own copy of the text, so it may outlive the argument. A missing file
// counts as empty, which lets the same edit create one.
FileEdit::EditClosure appending(const std::string& text) {
    return [text](const std::optional<Bytes>& current) {
        Bytes out = current.value_or(Bytes{});
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
}

class FileEditTest : public ::testing::Test {
  protected:
    // Has to stay the first member: history and file are built from it in declaration order.
    TempFolder folder;
    FileHistory history = FileHistory::atRoot(folder / "history");
    fs::path file = folder / "rc";

    // Plans against whatever is on disk at the time of the call, so tests call it again after
    // changing the file. An empty text gives a plan that changes nothing.
    FileEditPlan planAppend(const std::string& text = "added\n") {
        return FileEdit::plan(file, "Edited", std::nullopt, appending(text));
    }
};

TEST_F(FileEditTest, PlanReadsCurrentBytesAndIdentity) {
    writeText(file, "old\n");
    const auto plan = planAppend();
    EXPECT_EQ(plan.target, file);
    struct stat st {};
    ::stat(file.c_str(), &st);
    // Device and inode let apply() notice a file that was swapped for another with the same bytes.
    EXPECT_EQ(plan.identity, (FileIdentity{st.st_dev, st.st_ino}));
    EXPECT_EQ(plan.current, toBytes("old\n"));
    EXPECT_EQ(plan.newBytes, toBytes("old\nadded\n"));
    EXPECT_FALSE(plan.isUnchanged());
    EXPECT_FALSE(plan.differsOnlyInvisibly());
    EXPECT_EQ(plan.diffLines(), (std::vector<DiffLine>{{DiffLine::Kind::context, "old"},
                                                       {DiffLine::Kind::added, "added"}}));

    writeText(file, "");
    // An empty file is not a missing one: it has an identity, and its current content is present
    // but holds no bytes.
    const auto empty = planAppend("");
    EXPECT_TRUE(empty.identity);
    EXPECT_EQ(empty.current, Bytes{});
    EXPECT_TRUE(empty.isUnchanged());
}

TEST_F(FileEditTest, PlanForAMissingFileInAMissingFolder) {
    const auto plan = FileEdit::plan(folder / "a/b/new", "Created", std::nullopt, appending(""));
    EXPECT_FALSE(plan.identity);
    EXPECT_FALSE(plan.current);
    // The new content is empty too, yet the plan counts as a change because it would create the
    // file.
    EXPECT_FALSE(plan.isUnchanged());
    EXPECT_FALSE(plan.differsOnlyInvisibly());
    // Planning must leave the disk alone; parent folders are made only when the plan is applied.
    EXPECT_FALSE(fs::exists(folder / "a"));
}

TEST_F(FileEditTest, ContentFormAlwaysAppendsOneLineFeed) {
    EXPECT_EQ(FileEdit::plan(file, "x", std::nullopt, std::string("abc")).newBytes,
              toBytes("abc\n"));
    // The line feed is added without looking at the end of the text, so a caller that passes
    // "abc\n" gets a blank line after it.
    EXPECT_EQ(FileEdit::plan(file, "x", std::nullopt, std::string("abc\n")).newBytes,
              toBytes("abc\n\n"));
}

TEST_F(FileEditTest, PlanFollowsLinksToTheTarget) {
    writeText(folder / "real", "x\n");
    fs::create_symlink(folder / "real", file);
    const auto plan = planAppend();
    // The plan keeps both paths: the one it was given and the one the link leads to, where the
    // write will go.
    EXPECT_EQ(plan.file, file);
    EXPECT_EQ(plan.target, folder / "real");
}

TEST_F(FileEditTest, PlanRefusesFilesItWillNotTouch) {
    // Each case removes what it made before the next begins, so that every refusal has a single
    // cause.
    fs::create_symlink(folder / "nowhere", file);
    EXPECT_THROW(planAppend(), MarkedBlock::DanglingSymlink);
    fs::remove(file);

    writeText(folder / "real", "x\n");
    fs::create_symlink(folder / "real", file);
    // The leftover is named after the link, rc, and not after its target, real. It is found
    // through the path the caller gave.
    writeText(folder / "rc.orrindel-writing", "original");
    try {
        planAppend();
        FAIL();
    } catch (const FileEdit::InterruptedWrite& error) {
        EXPECT_EQ(error.sidecar, folder / "rc.orrindel-writing");
    }
    fs::remove(folder / "rc.orrindel-writing");
    fs::remove(file);

    // Opening a FIFO for reading normally waits for a writer, so a plan that simply opened it
    // would hang here instead of throwing.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THROW(planAppend(), FileEdit::NotRegularFile);
    fs::remove(file);

    writeText(file, "x\n");
    ::chmod(file.c_str(), 01644);
    // 01644 is an ordinary 0644 plus the sticky bit, and that extra bit is what gets refused. 0777
    // is wide open but has no special bit, so it passes.
    EXPECT_THROW(planAppend(), FileEdit::SpecialPermissions);
    ::chmod(file.c_str(), 0777);
    EXPECT_NO_THROW(planAppend());

    writeText(file, "bad \xFF\n");
    try {
        // The new content doesn't depend on the old bytes, yet the plan still refuses a file that
        // isn't valid UTF-8.
        FileEdit::plan(file, "x", std::nullopt, std::string("fine"));
        FAIL();
    } catch (const FileEncodingError& error) {
        EXPECT_EQ(error.code(), 261);
        EXPECT_EQ(error.path, file);
    }
}

TEST_F(FileEditTest, PlanRefusesAReadOnlyFile) {
    // Root can write to a 0444 file, so the check has to run as an ordinary user. The lambda
    // reports through its return value: an empty string means that the refusal came, and other
    // text says what went wrong.
    EXPECT_TRUE(test::holdsForAnOrdinaryUser([]() -> std::string {
        TempFolder folder;
        const auto file = folder / "rc";
        writeText(file, "x\n");
        ::chmod(file.c_str(), 0444);
        try {
            FileEdit::plan(file, "Edited", std::nullopt, appending("added\n"));
        } catch (const MarkedBlock::NotWritable&) {
            return "";
        }
        return "an edit of a read-only file was planned";
    }));
}

TEST_F(FileEditTest, EditErrorsReachTheCallerUnchanged) {
    EXPECT_THROW(FileEdit::plan(file, "x", std::nullopt,
                                [&](const std::optional<Bytes>&) -> Bytes {
                                    // An edit may refuse by throwing, and plan() must pass the
                                    // exception on with its type intact, so that callers can catch
                                    // BrokenMarkers itself.
                                    throw MarkedBlock::BrokenMarkers(file);
                                }),
                 MarkedBlock::BrokenMarkers);
}

TEST_F(FileEditTest, ApplyWritesInPlaceAndRecordsBeforeAndWritten) {
    writeText(file, "old\n");
    struct stat before {};
    ::stat(file.c_str(), &before);
    const auto result = FileEdit::apply(planAppend(), history);
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(*readText(file), "old\nadded\n");
    struct stat after {};
    ::stat(file.c_str(), &after);
    // The same inode shows that the bytes were written into the existing file. Replacing it by a
    // rename would separate it from its hard links.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(*history.beforeCopy(*result.entry), toBytes("old\n"));
    EXPECT_EQ(*history.writtenCopy(*result.entry), toBytes("old\nadded\n"));
    EXPECT_EQ(result.entry->path, file.string());
    EXPECT_EQ(history.entries().size(), 1u);
}

TEST_F(FileEditTest, FileInAFolderNamedInAnotherEncodingIsEditedAndUndone) {
    // The byte E9 followed by a slash is not valid UTF-8. The path has to survive being stored in
    // the history and read back, or the undo below would miss the file.
    const fs::path odd = folder / "caf\xe9" / "rc";
    fs::create_directory(odd.parent_path());
    writeText(odd, "old\n");
    const auto result =
        FileEdit::apply(FileEdit::plan(odd, "Edited", std::nullopt, appending("added\n")), history);
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(*readText(odd), "old\nadded\n");
    const auto listed = history.entries();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, odd.string());
    // An undo is itself a plan and goes through the same apply(), with the same checks against
    // changes made in between.
    FileEdit::apply(FileUndo::plan(listed[0], history), history);
    EXPECT_EQ(*readText(odd), "old\n");
}

TEST_F(FileEditTest, UnchangedPlanDoesNothing) {
    writeText(file, "same\n");
    const auto result = FileEdit::apply(planAppend(""), history);
    EXPECT_FALSE(result.entry);
    // An unchanged plan returns before the history is touched, so not even its root folder
    // appears.
    EXPECT_FALSE(fs::exists(history.root));
}

TEST_F(FileEditTest, ApplyCreatesFoldersAndA0644FileWhateverTheMask) {
    const fs::path created = folder / "a/b/new";
    const auto plan = FileEdit::plan(created, "Created", std::nullopt, std::string("hello"));
    // With this mask a file created as 0644 would end up as 0600, so apply() can't rely on the
    // creation mode alone. The mask belongs to the whole process and is put back before an ASSERT
    // can leave the test.
    const mode_t old = ::umask(077);
    const auto result = FileEdit::apply(plan, history);
    ::umask(old);
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(modeOf(created), 0644u);
    EXPECT_EQ(*readText(created), "hello\n");
    // An entry without a before hash says that there was no file before the change.
    EXPECT_FALSE(result.entry->beforeSHA256);
    EXPECT_TRUE(result.entry->writtenSHA256);
}

TEST_F(FileEditTest, ChangesSincePreviewWriteAndRecordNothing) {
    writeText(file, "old\n");
    // Every case below makes a new plan first and then changes one thing on disk, so the refusal
    // comes from that change alone.
    auto plan = planAppend();
    writeText(file, "old\nmine\n");
    EXPECT_THROW(FileEdit::apply(plan, history), FileEdit::ChangedSincePreview);
    EXPECT_EQ(*readText(file), "old\nmine\n");

    // Replaced by another file with the same bytes.
    plan = planAppend();
    // The rename puts a different inode with equal bytes at the path, so comparing content would
    // find nothing.
    writeText(folder / "other", "old\nmine\n");
    fs::rename(folder / "other", file);
    EXPECT_THROW(FileEdit::apply(plan, history), FileEdit::ChangedSincePreview);

    // Now a symbolic link.
    plan = planAppend();
    // Behind the link are the same inode and the same bytes as planned. Only the path itself tells
    // that something changed.
    fs::rename(file, folder / "moved");
    fs::create_symlink(folder / "moved", file);
    EXPECT_THROW(FileEdit::apply(plan, history), FileEdit::ChangedSincePreview);
    EXPECT_EQ(*readText(folder / "moved"), "old\nmine\n");

    // A file appeared where a new one was planned.
    const fs::path fresh = folder / "fresh";
    // This plan was made for a path with no file, so whatever exists there at apply() counts as a
    // change.
    const auto createPlan = FileEdit::plan(fresh, "Created", std::nullopt, std::string("x"));
    writeText(fresh, "theirs");
    EXPECT_THROW(FileEdit::apply(createPlan, history), FileEdit::ChangedSincePreview);
    EXPECT_EQ(*readText(fresh), "theirs");

    // None of the refused plans may leave an entry, since none of them wrote anything.
    EXPECT_TRUE(history.entries().empty());
}

// Truncates, writes `count` bytes and fails.
FileEdit::IO failingAfter(std::size_t count) {
    FileEdit::IO io = FileEdit::IO::live();
    // Only the write is replaced; the other steps stay live. The progress fields tell apply() how
    // far the write got, so they must match what really happened to the file.
    io.write = [count](int fd, const Bytes& data, FileEdit::WriteProgress& progress) {
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        progress.truncated = true;
        const auto n = ::pwrite(fd, data.data(), std::min(count, data.size()), 0);
        progress.written = static_cast<std::size_t>(n);
        // fileWriteError() picks up errno, so it is set right before the call, where nothing else
        // can overwrite it.
        errno = ENOSPC;
        throw fileWriteError(std::nullopt);
    };
    return io;
}

TEST_F(FileEditTest, PartWriteIsUndoneAndWhatWasFoundIsKept) {
    // The file holds 58 bytes and the new content 100. The write stops after 10, so ten n's are on
    // disk when the restore begins.
    const std::string original(57, 'o');
    writeText(file, original + "\n");
    const auto plan = FileEdit::plan(file, "Edited", std::nullopt, std::string(99, 'n'));
    ASSERT_EQ(plan.newBytes.size(), 100u);
    try {
        FileEdit::apply(plan, history, failingAfter(10));
        FAIL();
    } catch (const FileEdit::WriteUndone& error) {
        ASSERT_TRUE(error.original);
        // The error points at the saved copy of the old content, so the message can tell the user
        // where it is.
        EXPECT_EQ(*error.original, history.beforeURL(error.entry));
        EXPECT_NE(std::string(error.what()).find("put back the content that was there before"),
                  std::string::npos);
    }
    EXPECT_EQ(*readText(file), original + "\n");
    const auto entries = history.entries();
    // One entry is for the edit, the other for the part-written bytes, which were saved before the
    // old content went back over them.
    ASSERT_EQ(entries.size(), 2u);
    const auto found = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.action == "Found before restoring";
    });
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(*history.beforeCopy(*found), Bytes(10, 'n'));
    // This entry only keeps a copy of what was found, so it has no written hash.
    EXPECT_FALSE(found->writtenSHA256);
}

TEST_F(FileEditTest, PartWriteToACreatedFileEmptiesIt) {
    const auto plan = FileEdit::plan(file, "Created", std::nullopt, std::string(99, 'n'));
    try {
        FileEdit::apply(plan, history, failingAfter(10));
        FAIL();
    } catch (const FileEdit::WriteUndone& error) {
        // There is no earlier content to name or put back, so the part-written bytes are cut away
        // and the empty file stays.
        EXPECT_FALSE(error.original);
        EXPECT_NE(std::string(error.what()).find("An empty file was left at"), std::string::npos);
    }
    EXPECT_EQ(*readText(file), "");
}

TEST_F(FileEditTest, FailedTruncationChangesNothingAndDropsTheEntry) {
    FileEdit::IO io = FileEdit::IO::live();
    // The write throws without marking progress, so apply() knows that the content is intact. It
    // reports NotWritable instead of an undone write.
    io.write = [](int, const Bytes&, FileEdit::WriteProgress&) {
        errno = EIO;
        throw fileWriteError(std::nullopt);
    };
    writeText(file, "old\n");
    EXPECT_THROW(FileEdit::apply(planAppend(), history, io), MarkedBlock::NotWritable);
    EXPECT_EQ(*readText(file), "old\n");
    const auto created = FileEdit::plan(folder / "new", "Created", std::nullopt, std::string("x"));
    // The file already exists by the time the write fails, so the error has to say that an empty
    // one was left.
    EXPECT_THROW(FileEdit::apply(created, history, io), FileEdit::EmptyFileLeft);
    EXPECT_TRUE(history.entries().empty());
}

TEST_F(FileEditTest, FailingHookAfterWritingMayHaveChanged) {
    writeText(file, "old\n");
    FileEdit::IO io = FileEdit::IO::live();
    // The new bytes are already on disk when this throws. apply() can then no longer promise
    // either outcome and wraps the exception in MayHaveChanged.
    io.afterWrite = [](const fs::path&) { throw std::runtime_error("hook"); };
    try {
        FileEdit::apply(planAppend(), history, io);
        FAIL();
    } catch (const FileEdit::MayHaveChanged& error) {
        EXPECT_FALSE(error.foundNotSaved);
        EXPECT_EQ(errorMessage(error.underlying), "hook");
    }
    // The write did happen, so its entry stays, unlike after a failed truncation.
    EXPECT_EQ(history.entries().size(), 1u);
}

TEST_F(FileEditTest, AnotherWriterAfterWritingIsKeptAndReported) {
    writeText(file, "old\n");
    FileEdit::IO io = FileEdit::IO::live();
    // Appends through a separate handle after the write and before apply() looks at the file
    // again, as another program might.
    io.afterWrite = [this](const fs::path&) {
        std::FILE* f = std::fopen(file.c_str(), "a");
        std::fputs("theirs\n", f);
        std::fclose(f);
    };
    try {
        FileEdit::apply(planAppend(), history, io);
        FAIL();
    } catch (const FileEdit::ChangedAfterWriting& error) {
        // The found entry holds the whole file, both our line and theirs. apply() saves it and
        // leaves the file as the other writer made it.
        EXPECT_EQ(error.found.action, "Found after writing");
        EXPECT_EQ(*history.beforeCopy(error.found), toBytes("old\nadded\ntheirs\n"));
    }
    EXPECT_EQ(*readText(file), "old\nadded\ntheirs\n");
}

TEST_F(FileEditTest, ReplacedWhileWritingNamesTheOtherLinks) {
    writeText(file, "old\n");
    // Both names share one inode. After the rename below, the written inode is reachable only as
    // second-name, so that is where the change can be found.
    fs::create_hard_link(file, folder / "second-name");
    FileEdit::IO io = FileEdit::IO::live();
    io.afterWrite = [this](const fs::path&) {
        writeText(folder / "replacement", "other\n");
        fs::rename(folder / "replacement", file);
    };
    try {
        FileEdit::apply(planAppend(), history, io);
        FAIL();
    } catch (const FileEdit::ReplacedWhileWriting& error) {
        EXPECT_TRUE(error.otherNamesHoldChange);
        EXPECT_NE(std::string(error.what()).find("The file has other names on disk"),
                  std::string::npos);
    }
    EXPECT_EQ(*readText(folder / "second-name"), "old\nadded\n");
}

TEST_F(FileEditTest, FailingAfterRecordHookDropsTheEntry) {
    writeText(file, "old\n");
    FileEdit::IO io = FileEdit::IO::live();
    // Runs after the entry is recorded and before the file is written. The entry would describe a
    // change that never happened, so it is dropped, and the hook's own exception reaches the
    // caller.
    io.afterRecord = [](const fs::path&) { throw std::runtime_error("stop"); };
    EXPECT_THROW(FileEdit::apply(planAppend(), history, io), std::runtime_error);
    EXPECT_TRUE(history.entries().empty());
    EXPECT_EQ(*readText(file), "old\n");
}

TEST_F(FileEditTest, LiveWriteOfEmptyBytesTruncates) {
    writeText(file, "old\n");
    // With no bytes to write, the old content disappears only if the file is still truncated.
    const auto plan = FileEdit::plan(file, "Emptied", std::nullopt,
                                     [](const std::optional<Bytes>&) { return Bytes{}; });
    ASSERT_TRUE(FileEdit::apply(plan, history).entry);
    EXPECT_EQ(*readText(file), "");
}

TEST_F(FileEditTest, ApplyThroughALinkWritesItsTarget) {
    writeText(folder / "real", "x\n");
    fs::create_symlink(folder / "real", file);
    const auto result = FileEdit::apply(planAppend(), history);
    ASSERT_TRUE(result.entry);
    // The history stores the resolved path, so an entry stays tied to the real file even if the
    // link later points elsewhere.
    EXPECT_EQ(result.entry->path, (folder / "real").string());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(*readText(folder / "real"), "x\nadded\n");
}

TEST(FileEditPlan, DifferenceThatNoLineShows) {
    FileEditPlan plan;
    // The bytes differ, but neither FF nor FE is valid UTF-8 here and the diff shows no line for
    // them. The separate flag lets a caller say that there is a change at all.
    plan.current = toBytes("a\xFF\n");
    plan.newBytes = toBytes("a\xFE\n");
    EXPECT_TRUE(plan.differsOnlyInvisibly());
    EXPECT_TRUE(plan.diffLines().empty());
    plan.newBytes = toBytes("a\r\n");
    EXPECT_FALSE(plan.differsOnlyInvisibly());
}

TEST(FileEdit_Errors, Sentences) {
    const fs::path f = "/home/ada/.zshrc";
    EXPECT_EQ(std::string(FileEdit::ChangedSincePreview(f).what()),
              ".zshrc changed while you were reviewing it. Nothing was written. Review it again.");
    EXPECT_EQ(std::string(FileEdit::NotRegularFile(f).what()),
              ".zshrc isn't a regular file, so Orrindel left it alone. Nothing was changed.");
    // The path in the sentence comes from the first argument, not from the entry's "/p". The entry
    // has its optional fields empty, which gives the wording "created it", and passing true adds
    // the last sentence.
    FileHistoryEntry entry{"ID", "/p", {}, "a", {}, {}, {}, {}};
    EXPECT_EQ(std::string(FileEdit::MayHaveChanged(f, entry, std::nullopt, true, nullptr).what()),
              "Something went wrong after Orrindel started writing .zshrc, so it may have "
              "changed. Check /home/ada/.zshrc. File History entry ID records that Orrindel "
              "created it. Orrindel also couldn't save a copy of what the file holds now.");
    // The wrapped error's own sentence comes first, then the note about the entry with its ID, so
    // the first cause isn't lost.
    EXPECT_EQ(std::string(FileEdit::DiscardFailed(
                              std::make_exception_ptr(FileEdit::ChangedSincePreview(f)), entry)
                              .what()),
              ".zshrc changed while you were reviewing it. Nothing was written. Review it again. "
              "File History may list a change that did not happen (ID).");
}

} // namespace
} // namespace orrindel
