/*
 * Checks how backup bytes are written to disk under a new or an exact name, how a folder of
 * backups is summed up, and how backup files are named. The tests work on real files in temporary
 * folders and turn thrown errors into values, so that kind, details and message can be compared.
 * Hooks in Options force the rarer paths: a refused placement, a failed read back, an interruption
 * after the temporary is written. Some tests also change state of the whole process, such as the
 * time zone, the file size limit and a signal's handling, and undo it before they end.
 */
#include "core/backup/BackupFiles.h"
#include "core/backup/BackupFilesError.h"

#include "core/platform/HiddenTemporary.h"
#include "core/platform/Uuid.h"
#include "tests/backup/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orrindel;
using orrindel::testing::TempFolder;
using Case = BackupFilesError::Case;
namespace fs = std::filesystem;

namespace {

const Bytes payload = toBytes("sealed backup bytes");

// A file that can't be opened reads as empty, so a missing backup shows up as a mismatch with the
// payload and not as an exception.
Bytes contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the content is on file before
// the caller goes on. An existing file is overwritten.
void touch(const fs::path& path, std::string_view content = "x") {
    std::ofstream(path, std::ios::binary) << content;
}

// Catches BackupFilesError alone; an exception of another type passes through and fails the test
// by itself.
template <typename F> BackupFilesError errorOf(F&& f) {
    try {
        f();
    } catch (const BackupFilesError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    // ADD_FAILURE doesn't leave the function, so something must be returned. The test has failed
    // by now, even where the caller expects tooLarge.
    return BackupFilesError::tooLarge();
}

bool anyPartial(const fs::path& folder) {
    for (const auto& name : TempFolder::names(folder))
        if (name.ends_with(".partial"))
            return true;
    return false;
}

} // namespace

// The base name may come with or without the extension: both calls aim at the same file. The
// number goes before the extension, and the extension isn't doubled.
TEST(BackupFiles_WriteNew, SecondWriteTakesTheNextNumber) {
    TempFolder dir;
    const fs::path first = BackupFiles::writeNew(payload, dir.path(), "Orrindel day");
    EXPECT_EQ(first, dir / "Orrindel day.orrindel-backup");
    const fs::path second =
        BackupFiles::writeNew(payload, dir.path(), "Orrindel day.orrindel-backup");
    EXPECT_EQ(second, dir / "Orrindel day 2.orrindel-backup");
    EXPECT_EQ(contentOf(first), payload);
    EXPECT_EQ(contentOf(second), payload);
    struct stat st {};
    ASSERT_EQ(::stat(second.c_str(), &st), 0);
    // The mask keeps the permission bits of group and others: mode 0600 gives 0, while 0640 would
    // leave 0040 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // Two names in all means that no temporary stayed behind either.
    EXPECT_EQ(TempFolder::names(dir.path()).size(), 2u);
}

TEST(BackupFiles_WriteNew, AllNamesTakenIsExistsAndLeavesNothing) {
    TempFolder dir;
    touch(dir / "b.orrindel-backup");
    // Together with the plain name this takes 99 names, "b" and "b 2" to "b 99", after which the
    // writer gives up.
    for (int n = 2; n <= 99; ++n)
        touch(dir / ("b " + std::to_string(n) + ".orrindel-backup"));
    const auto before = TempFolder::names(dir.path());
    const auto e = errorOf([&] { BackupFiles::writeNew(payload, dir.path(), "b"); });
    // The error carries the first name tried, not the last numbered one.
    EXPECT_EQ(e, BackupFilesError::exists("b.orrindel-backup"));
    EXPECT_EQ(e.message(),
              "b.orrindel-backup already exists, so Orrindel wrote nothing. Pick another name.");
    EXPECT_EQ(TempFolder::names(dir.path()), before);
}

TEST(BackupFiles_WriteNew, MissingFoldersAreMadeWithTheFoldersAboveThem) {
    struct Case {
        const char* what;
        fs::path under;
    };
    const Case cases[] = {
        {"the folder alone is missing", "Orrindel Backups"},
        {"a home without Documents", fs::path("home") / "Documents" / "Orrindel Backups"},
        {"several levels missing", fs::path("a") / "b" / "c" / "Backups"},
        {"a trailing separator", fs::path("x") / "Backups/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        // Made in advance so that the second case lacks only Documents and what lies below it. The
        // other cases don't use it.
        fs::create_directory(dir / "home");
        const fs::path folder = dir.path() / c.under;
        fs::path written;
        try {
            written = BackupFiles::writeNew(payload, folder, "b");
        } catch (const BackupFilesError& e) {
            ADD_FAILURE() << e.message();
            // Nothing was written, so the checks below would only add noise; the next case still
            // runs.
            continue;
        }
        EXPECT_EQ(written.filename(), "b.orrindel-backup");
        EXPECT_TRUE(fs::is_directory(folder));
        // Compares the folders themselves and not their spelling, since the path in the last case
        // ends in a separator.
        EXPECT_TRUE(fs::equivalent(written.parent_path(), folder));
        EXPECT_EQ(contentOf(written), payload);
    }
}

// What stands in the way holds as well for root as for anyone: a file where a folder must be, a
// name longer than a folder's name may be.
TEST(BackupFiles_WriteNew, AFolderThatCantBeMadeSaysWhyAndLeavesNothing) {
    // Longer than the 255 bytes that common file systems allow for one name.
    const std::string tooLong(300, 'n');
    struct Case {
        const char* what;
        fs::path under;
        int error;
    };
    // In the first case the last component exists already as a file. A plain mkdir would report
    // EEXIST there, but the expected reason is ENOTDIR, as when the file stands further up the
    // path.
    const Case cases[] = {
        {"the folder is a file", "plain", ENOTDIR},
        {"a file in the place of Documents", fs::path("Documents") / "Orrindel Backups", ENOTDIR},
        {"a file two levels up", fs::path("plain") / "Documents" / "Orrindel Backups", ENOTDIR},
        {"a name too long", fs::path(tooLong) / "Orrindel Backups", ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        touch(dir / "plain");
        touch(dir / "Documents");
        const auto before = TempFolder::names(dir.path());
        const fs::path folder = dir.path() / c.under;
        const auto e = errorOf([&] { BackupFiles::writeNew(payload, folder, "b"); });
        EXPECT_EQ(e, BackupFilesError::folderUnavailable(folder.string(), std::strerror(c.error)));
        EXPECT_EQ(e.message(), "Orrindel can't use " + folder.string() + " as a backup folder (" +
                                   std::strerror(c.error) + "). Nothing was written.");
        // Also shows that no folder was made on the way to the one that failed.
        EXPECT_EQ(TempFolder::names(dir.path()), before);
        EXPECT_EQ(contentOf(dir / "plain"), toBytes("x"));
        EXPECT_EQ(contentOf(dir / "Documents"), toBytes("x"));
    }
    // The sentence a user reads, spelt out once.
    TempFolder dir;
    touch(dir / "Documents");
    EXPECT_EQ(errorOf([&] {
                  BackupFiles::writeNew(payload, dir / "Documents" / "Orrindel Backups", "b");
              }).message(),
              "Orrindel can't use " + (dir.path() / "Documents" / "Orrindel Backups").string() +
                  " as a backup folder (Not a directory). Nothing was written.");
}

TEST(BackupFiles_WriteNew, SizeLimitComesFirst) {
    TempFolder dir;
    // 256 * 1024 * 1024 bytes, the 256 MB named in the message below.
    EXPECT_EQ(BackupFiles::defaultSizeLimit, 268'435'456u);
    BackupFiles::Options options;
    // The limit is inclusive: the 19 bytes of the payload pass with a limit of 19 and are refused
    // with 18.
    options.sizeLimit = payload.size();
    EXPECT_NO_THROW(BackupFiles::writeNew(payload, dir.path(), "b", options));
    options.sizeLimit = payload.size() - 1;
    // The folder is missing as well, yet the size is what gets reported.
    const auto e =
        errorOf([&] { BackupFiles::writeNew(payload, dir / "no" / "such", "b", options); });
    EXPECT_EQ(e, BackupFilesError::tooLarge());
    EXPECT_EQ(e.message(),
              "Your secrets are too large for one backup (over 256 MB). Nothing was written.");
}

// Unlike writeNew, writeTo takes the full path as it is: a taken name is an error and gets no
// number, and a missing folder is not created.
TEST(BackupFiles_WriteTo, OneExactLocation) {
    TempFolder dir;
    BackupFiles::writeTo(payload, dir / "export.orrindel-backup");
    EXPECT_EQ(contentOf(dir / "export.orrindel-backup"), payload);
    EXPECT_EQ(errorOf([&] { BackupFiles::writeTo(payload, dir / "export.orrindel-backup"); }),
              BackupFilesError::exists("export.orrindel-backup"));
    // The link's target doesn't exist, so a check that follows links would call the name free, and
    // a write through it would create "nowhere". The link itself has to count as a taken name.
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(errorOf([&] { BackupFiles::writeTo(payload, dir / "dangling"); }),
              BackupFilesError::exists("dangling"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(errorOf([&] { BackupFiles::writeTo(payload, dir / "gone" / "x.orrindel-backup"); }),
              BackupFilesError::folderUnavailable((dir / "gone").string(), std::strerror(ENOENT)));
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_FALSE(anyPartial(dir.path()));
}

TEST(BackupFiles_Place, VolumesWithoutExclusiveRenameOrLink) {
    TempFolder dir;
    BackupFiles::Options options;
    // The override makes the step that gives the temporary its final name fail with this errno.
    // ENOTSUP means the volume can't do it, and the writer falls back to writing directly under
    // the final name.
    options.placeErrnoOverride = ENOTSUP;
    const fs::path direct = BackupFiles::writeNew(payload, dir.path(), "b", options);
    EXPECT_EQ(direct, dir / "b.orrindel-backup");
    EXPECT_EQ(contentOf(direct), payload);
    // The direct path must respect taken names too: "b" exists by now, so the second backup
    // becomes "b 2".
    EXPECT_EQ(BackupFiles::writeNew(payload, dir.path(), "b", options),
              dir / "b 2.orrindel-backup");
    EXPECT_FALSE(anyPartial(dir.path()));

    // Here every placement reports a taken name, so the numbers run out although the folder holds
    // no "c". The error again carries the first choice.
    options.placeErrnoOverride = EEXIST;
    EXPECT_EQ(errorOf([&] { BackupFiles::writeNew(payload, dir.path(), "c", options); }),
              BackupFilesError::exists("c.orrindel-backup"));

    // Any errno that speaks neither of support nor of a taken name is a real failure. EACCES must
    // not lead to the direct path, which could succeed here and hide the error.
    options.placeErrnoOverride = EACCES;
    const auto e = errorOf([&] { BackupFiles::writeNew(payload, dir.path(), "d", options); });
    EXPECT_EQ(e, BackupFilesError::writeFailed(dir.path().string(), std::strerror(EACCES)));
    EXPECT_EQ(e.message(), "Orrindel couldn't write the backup on \u201c" + dir.path().string() +
                               "\u201d (" + std::strerror(EACCES) + "). Nothing was written.");
    // Only the two ENOTSUP writes left files; "c" and "d" left neither a backup nor a temporary.
    EXPECT_EQ(TempFolder::names(dir.path()),
              (std::set<std::string>{"b.orrindel-backup", "b 2.orrindel-backup"}));
}

TEST(BackupFiles_ReadBack, DifferentBytesAreNotVerifiedAndTheFileStays) {
    TempFolder dir;
    // Both ways of reaching the final name, by placing the temporary and by writing directly, must
    // end in the same verification.
    for (bool direct : {false, true}) {
        BackupFiles::Options options;
        if (direct)
            options.placeErrnoOverride = ENOTSUP;
        // Pretends the disk returned a single byte, which can't equal the payload. The file itself
        // is written properly, as the content check further down shows.
        options.readBackOverride = [](const fs::path&) { return std::optional<Bytes>(Bytes{1}); };
        const std::string base = direct ? "direct" : "renamed";
        const fs::path target = dir / (base + ".orrindel-backup");
        const auto e = errorOf([&] { BackupFiles::writeNew(payload, dir.path(), base, options); });
        // The error holds the full path because the doubtful file stays and the user has to be
        // able to find it.
        EXPECT_EQ(e, BackupFilesError::notVerified(target.string()));
        EXPECT_EQ(e.message(), "Orrindel wrote the backup but could not confirm it by reading it "
                               "back. It was left at " +
                                   target.string() + ". Do not rely on it; make a new backup.");
        EXPECT_EQ(contentOf(target), payload);

        // An exception while reading back counts as not verified and must not escape as it is.
        options.readBackOverride = [](const fs::path&) -> std::optional<Bytes> {
            throw std::runtime_error("unreadable");
        };
        // The first write left its file in place, so this one takes a numbered name. Only the kind
        // is compared, since the path in the error differs.
        EXPECT_EQ(
            errorOf([&] { BackupFiles::writeNew(payload, dir.path(), base, options); }).kind(),
            Case::notVerified);
    }
    EXPECT_FALSE(anyPartial(dir.path()));
}

TEST(BackupFiles_AfterWrite, AnErrorAbandonsTheWrite) {
    TempFolder dir;
    BackupFiles::Options options;
    // The hook's own exception must reach the caller unwrapped, which lets a caller tell its own
    // cancellation from a write error. The temporary exists by then and has to be removed on the
    // way out.
    options.afterWrite = [] { throw std::runtime_error("cancelled"); };
    EXPECT_THROW(BackupFiles::writeNew(payload, dir.path(), "b", options), std::runtime_error);
    EXPECT_TRUE(TempFolder::names(dir.path()).empty());
}

// A write that fails half way (here: the file size limit of the process) leaves no file under a
// backup's name and no temporary file, on both the rename and the direct path.
// A write killed before its temporary takes a name leaves the temporary; the next write in the
// folder removes it, but never a temporary that a living writer holds or a name of another shape.
TEST(BackupFiles_Killed, NextWriteRemovesTheAbandonedTemporary) {
    TempFolder dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BackupFiles::Options options;
        // _exit runs no destructors or exit handlers, so the child's writer can't clean up, just
        // as if it had been killed. Status 0 proves the hook was reached; if writeNew returned,
        // the child would end with 1.
        options.afterWrite = [] { ::_exit(0); };
        BackupFiles::writeNew(payload, dir.path(), "Orrindel killed", options);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without a leftover at this point the final comparison would prove nothing about its removal.
    ASSERT_TRUE(anyPartial(dir.path()));

    const int folderFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    std::string live;
    // Plays the living writer: a temporary of the right shape that is still locked. The descriptor
    // has to stay open until the next write is over, and live receives the name that must survive.
    UniqueFd held =
        hiddentemporary::createLocked(folderFd, "Orrindel live.orrindel-backup", live, randomUuid);
    ASSERT_TRUE(held);
    // Has the backup extension, but "ABC" where a UUID belongs.
    const std::string otherShape = ".Orrindel x.orrindel-backup.ABC.partial";
    touch(dir / otherShape);
    // The reverse case: a proper UUID, but no backup extension in front of it.
    const std::string otherName = ".notes." + randomUuid() + ".partial";
    touch(dir / otherName);

    const fs::path written = BackupFiles::writeNew(payload, dir.path(), "Orrindel next");
    // The exact set shows both sides at once: the child's temporary is gone, and the locked one
    // and the two foreign names are still there.
    EXPECT_EQ(TempFolder::names(dir.path()),
              (std::set<std::string>{live, otherShape, otherName, written.filename().string()}));
    ::close(folderFd);
}

TEST(BackupFiles_Failure, WriteFailingMidwayLeavesNothing) {
    TempFolder dir;
    // 64 KiB against a limit of 4096 bytes, so the write is sure to stop part of the way through.
    const Bytes big(64 * 1024, 0xab);
    struct sigaction ignore {
    }, saved{};
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, write fails with EFBIG, and that is the error the writer has to handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowers only the soft limit. The hard limit stays, so an ordinary process can raise the soft
    // one again afterwards.
    small.rlim_cur = 4096;
    auto limitFileSize = [&] { ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0); };

    // With the limit set before the write starts, the hidden temporary itself is what fails.
    limitFileSize();
    const auto renamed = errorOf([&] { BackupFiles::writeNew(big, dir.path(), "r"); });
    ::setrlimit(RLIMIT_FSIZE, &old);

    // The hidden temporary file is written in full; the file written directly under its final
    // name then fails half way.
    BackupFiles::Options direct;
    direct.placeErrnoOverride = ENOTSUP;
    // The limit must come only after the temporary is complete; set earlier, it would stop the
    // write before the direct path is reached.
    direct.afterWrite = limitFileSize;
    const auto directError = errorOf([&] { BackupFiles::writeNew(big, dir.path(), "d", direct); });

    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &saved, nullptr);

    // Compared only after limit and signal are restored, so that whatever the test framework
    // writes isn't subject to them.
    EXPECT_EQ(renamed, BackupFilesError::writeFailed(dir.path().string(), std::strerror(EFBIG)));
    EXPECT_EQ(directError,
              BackupFilesError::writeFailed(dir.path().string(), std::strerror(EFBIG)));
    EXPECT_TRUE(TempFolder::names(dir.path()).empty());
}

TEST(BackupFiles_Summary, CountsOnlyVisibleRegularBackups) {
    TempFolder dir;
    // A folder that doesn't exist yet is simply empty, while a file in its place is an error.
    EXPECT_EQ(BackupFiles::folderSummary(dir / "missing"), BackupFiles::FolderSummary{});
    touch(dir / "plain");
    EXPECT_EQ(
        errorOf([&] { BackupFiles::folderSummary(dir / "plain"); }),
        BackupFilesError::folderUnavailable((dir / "plain").string(), std::strerror(ENOTDIR)));
    fs::remove(dir / "plain");

    // Hidden names that end in .icloud stand for backups not on this disk. They add to
    // notDownloaded but not to the count, the bytes or the newest.
    touch(dir / ".a.orrindel-backup.icloud");
    touch(dir / ".b.orrindel-backup.icloud");
    EXPECT_EQ(BackupFiles::folderSummary(dir.path()),
              (BackupFiles::FolderSummary{
                  .count = 0, .totalBytes = 0, .newest = std::nullopt, .notDownloaded = 2}));

    touch(dir / "one.orrindel-backup", "12345");
    touch(dir / "two.orrindel-backup", "123");
    // From here on come names that must not count: a hidden temporary, an extension in other
    // letter case, a further suffix, then a link and a folder with the right extension.
    touch(dir / ".one.orrindel-backup.ABC.partial", "1234567");
    touch(dir / "case.Orrindel-Backup", "1");
    touch(dir / "other.orrindel-backup.bak", "1");
    fs::create_symlink(dir / "one.orrindel-backup", dir / "link.orrindel-backup");
    fs::create_directory(dir / "folder.orrindel-backup");
    // Both times lie in the same second and differ by 100 nanoseconds, so a comparison in whole
    // seconds couldn't tell which file is newer.
    const timespec older[2] = {{1'000'000, 100}, {1'000'000, 100}};
    const timespec newer[2] = {{1'000'000, 200}, {1'000'000, 200}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "one.orrindel-backup").c_str(), newer, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "two.orrindel-backup").c_str(), older, 0), 0);

    const auto summary = BackupFiles::folderSummary(dir.path());
    EXPECT_EQ(summary.count, 2);
    // 5 bytes from "one" and 3 from "two". Following the link would add another 5.
    EXPECT_EQ(summary.totalBytes, 8);
    EXPECT_EQ(summary.newest, dir / "one.orrindel-backup");
    EXPECT_EQ(summary.notDownloaded, 2);
}

TEST(BackupFiles_Name, PatternAndComputerName) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2026-12-14 05:14:32 UTC and three quarters of a second.
    const Date date = Date::fromUnix(1'797'225'272.75);
    // The fraction is cut off and not rounded, so 32.75 seconds give 32. The slash and the colon
    // of the computer name become hyphens.
    EXPECT_EQ(BackupFiles::fileName(date, "dev/box:2"),
              "Orrindel 2026-12-14 051432 dev-box-2.orrindel-backup");
    ::setenv("TZ", "Asia/Kolkata", 1);
    ::tzset();
    // The name uses local time: 05:14:32 UTC plus 5 hours 30 minutes is 10:44:32.
    EXPECT_EQ(BackupFiles::fileName(date, "laptop"),
              "Orrindel 2026-12-14 104432 laptop.orrindel-backup");
    ::unsetenv("TZ");
    ::tzset();
}
