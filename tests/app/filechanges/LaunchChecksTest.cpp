/*
 * Checks what a launch reports about the user's files: writes that were cut short, and old backup
 * copies lying next to them. A forked child is killed in the middle of a real write, so the
 * history in the test's home is left with an unfinished change for the parent to find. Interrupted
 * writes go to the model's alert, old copies to the settings alert. Which writes were already
 * reported is kept in settings, so restartSettings comes before the second makeModel to stand for
 * a new launch.
 */
#include "core/files/FileEdit.h"
#include "tests/app/filechanges/FileChangesFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::testing {
namespace {

class LaunchChecks : public FileChangesFixture {
  public:
    // A child process starts writing the file through the File History and is killed half-way.
    void killWriterOf(const std::string& name) {
        const auto file = inHome(name);
        write(file, "line one\n");
        const FileHistory history = FileHistory::atHome(home(), std::nullopt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must end by the signal or by _exit. If it returned from here, it would carry
        // on running the test program next to the parent.
        if (child == 0) {
            FileEdit::IO io;
            io.write = [](int fd, const Bytes& data, FileEdit::WriteProgress& progress) {
                if (::ftruncate(fd, 0) != 0)
                    ::_exit(3);
                progress.truncated = true;
                // The new content is 9 bytes of "line one\n" plus 400 x's, 409 in all, so 204
                // bytes reach the file: the old line and 195 x's.
                const auto half = static_cast<ssize_t>(data.size() / 2);
                if (::pwrite(fd, data.data(), static_cast<size_t>(half), 0) != half)
                    ::_exit(3);
                ::fsync(fd);
                ::raise(SIGKILL);
            };
            try {
                auto plan = FileEdit::plan(file, "Test change", std::nullopt,
                                           [](const std::optional<Bytes>& current) {
                                               // The parent wrote the file before the fork, so
                                               // there is content to dereference.
                                               Bytes next = *current;
                                               const Bytes more = toBytes(std::string(400, 'x'));
                                               next.insert(next.end(), more.begin(), more.end());
                                               return next;
                                           });
                FileEdit::apply(plan, history, io);
            } catch (...) {
            }
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Rules out a child that left by _exit: 3 means a system call in the writer failed, 2 that
        // apply returned or something threw.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
};

TEST_F(LaunchChecks, AnInterruptedWriteIsReportedAtOneLaunchOnly) {
    killWriterOf(".zshrc");
    makeModel().fileChangesArea().reportInterruptedWrites();
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "A change to your files may not have finished");
    EXPECT_EQ(model->alert()->message,
              "Orrindel may have been stopped while writing:\n~/.zshrc\n\nIt holds only part of "
              "the change now. The content from before is saved: open Settings > File Changes "
              "to undo the change.");

    restartSettings();
    // The file is still half-written here; only the stored record keeps the alert away.
    makeModel().fileChangesArea().reportInterruptedWrites();
    EXPECT_FALSE(model->alert());
}

TEST_F(LaunchChecks, OnlyNewInterruptedWritesAreListedAndAllAreStoredInOrder) {
    killWriterOf(".zshrc");
    makeModel().fileChangesArea().reportInterruptedWrites();
    killWriterOf(".bashrc");
    restartSettings();
    makeModel().fileChangesArea().reportInterruptedWrites();
    ASSERT_TRUE(model->alert());
    // The colon and the blank line around the path prove that .bashrc is the whole list, without
    // .zshrc.
    EXPECT_NE(model->alert()->message.find(":\n~/.bashrc\n\n"), std::string::npos)
        << model->alert()->message;
    const QStringList stored =
        settings->value(QStringLiteral("reportedInterruptedWrites")).toStringList();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_LT(stored[0], stored[1]);
}

TEST_F(LaunchChecks, OldCopiesAreImportedAndTheUnusableOnesListed) {
    write(inHome(".zshrc"), "mine\n");
    write(inHome(".zshrc.orrindel-bak"), "older\n");
    // A directory under the backup's name is what makes this copy unusable.
    std::filesystem::create_directories(inHome(".bashrc.orrindel-bak"));
    write(inHome(".bashrc"), "mine\n");
    makeModel().fileChangesArea().importLegacyCopies();
    EXPECT_EQ(area().fileHistory().size(), 1u);
    ASSERT_TRUE(area().settingsAlert());
    EXPECT_EQ(area().settingsAlert()->title, "Some old copies weren't added to File History");
    EXPECT_EQ(area().settingsAlert()->message,
              "Older versions of Orrindel left these copies next to your files. They are still "
              "there, untouched, but aren't listed in Settings > File Changes:\n\n"
              "~/.bashrc.orrindel-bak: it isn't a regular file");
    EXPECT_FALSE(model->alert());
}

TEST_F(LaunchChecks, NoOldCopiesNoAlert) {
    makeModel().fileChangesArea().importLegacyCopies();
    EXPECT_FALSE(area().settingsAlert());
    EXPECT_TRUE(area().fileHistory().empty());
}

} // namespace
} // namespace orrindel::testing
