/*
 * Kills processes in the middle of replacing a .env and checks that the old text can still be
 * found. WritingChild forks, reports over a pipe that it is about to write, and then runs
 * EnvFileWriter::write. The fixture first times whole writes, so that the random delays before the
 * kill spread over the length of one. After each kill the parent searches the project and the
 * Trash, asks git what it shows, and then makes two ordinary writes that have to clean the folder
 * up. All of this runs for three file system settings.
 */
#include "core/files/EnvFileWriter.h"
#include "core/files/FreedesktopTrash.h"
#include "tests/files/IgnoringRepository.h"
#include "tests/files/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

// For each setting, so the three settings make 600 trials.
constexpr int trials = 200;
// A bound for a child that never starts; in the normal case the wait ends as soon as the child's
// byte arrives.
constexpr auto readyDeadline = std::chrono::seconds(60);

// One replacing write of .env, in a child process that a trial may kill.
class WritingChild {
  public:
    // Starts the child at once and returns in the parent while the child writes. The child ends
    // with status 0 after a finished write, 2 when the write threw and 3 when it couldn't report
    // that it was ready.
    WritingChild(const EnvDestination& destination, const std::string& text,
                 const EnvFileWriter::Trash& trash, const EnvFileWriter::Overrides& overrides) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            // Sent just before the write begins, so the time that fork takes doesn't count in the
            // delays or the timing.
            const char ready = 'r';
            if (::write(ends[1], &ready, 1) != 1)
                ::_exit(3);
            // Each way out of the child is _exit, which runs no destructors. A normal return or an
            // escaping exception would carry on with the test in the child and remove the folders
            // that the parent is using.
            try {
                EnvFileWriter::write(text, destination, true, 0600, trash, overrides);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        // The parent has closed its copy of the write end, so when the child dies the pipe reaches
        // its end and waitUntilWriting wakes up instead of sitting out the deadline.
        ready_ = ends[0];
        if (pid_ < 0) {
            ::close(ready_);
            // The destructor doesn't run for an object whose constructor throws, so the read end
            // had to be closed just before.
            throw std::runtime_error("fork failed");
        }
    }
    ~WritingChild() {
        // True when the test left early, before waitForEnd. The child is then killed and reaped,
        // so that it can't go on writing into a folder that is about to be removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForEnd();
        }
        ::close(ready_);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    WritingChild(const WritingChild&) = delete;
    WritingChild& operator=(const WritingChild&) = delete;

    // Whether the child is about to write; false when no word came within the deadline.
    bool waitUntilWriting() {
        const auto end = SteadyClock::now() + readyDeadline;
        for (;;) {
            // Worked out afresh on each round, so interrupting signals don't stretch the deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{ready_, POLLIN, 0};
            const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
            if (rc < 0 && errno == EINTR)
                continue;
            char c;
            // A child that died also makes poll return 1, but the read then gets 0 bytes at the
            // end of the pipe, and the answer is false.
            return rc == 1 && ::read(ready_, &c, 1) == 1;
        }
    }

    // This only sends the signal; waitForEnd must follow to be sure that the child has stopped.
    // Don't call it after waitForEnd: pid_ is -1 by then, which the system call takes to mean
    // every process the user may signal.
    void kill() { ::kill(pid_, SIGKILL); }

    // The wait status.
    int waitForEnd() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Marks the child as reaped, so the destructor neither signals nor waits again.
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int ready_ = -1;
};

// Finds regular files at any depth, hidden ones included. An error while walking ends the list
// quietly, so a Trash folder that was never created gives an empty list.
std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

// Compares whole contents, so a file with just part of the text doesn't count.
bool holds(const std::vector<fs::path>& files, const std::string& text) {
    return std::any_of(files.begin(), files.end(),
                       [&](const fs::path& f) { return test::readFile(f) == text; });
}

// Memory-backed when the system has such a folder: a trial's many flushes then cost nothing, and
// the file system still has unnamed files and name swaps.
fs::path trialParent() {
    std::error_code ec;
    // Creating files in a folder takes both write and search permission.
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

class EnvFileWriterKillTest : public ::testing::TestWithParam<EnvFileWriter::Overrides> {
  protected:
    test::TempFolder dir{trialParent()};
    // Seeded anew for each test, so different runs hit different moments of the write.
    std::mt19937 random{std::random_device{}()};

    // The folders, Trash and texts of one trial. The number is part of both texts, so a file from
    // one trial can't pass for another's.
    struct Trial {
        fs::path project;
        FreedesktopTrash trash;
        EnvFileWriter::Trash moveToTrash;
        std::string oldText, newText;

        Trial(const fs::path& root, int n)
            : project(root / "project"), trash(root / "data"),
              moveToTrash([this](const fs::path& p, const fs::path& from) {
                  return trash.moveToTrash(p, from);
              }),
              oldText("OLD_SECRET=old-" + std::to_string(n) + "\n"),
              newText("NEW_SECRET=new-" + std::to_string(n) + "\n") {
            fs::create_directories(project);
            std::ofstream(project / ".env") << oldText;
        }
        // moveToTrash captures this, so a copy would go on using the first object's trash.
        Trial(const Trial&) = delete;
        Trial& operator=(const Trial&) = delete;
    };

    // How long a whole replacing write takes here and now, from the child's word to its end.
    SteadyClock::duration timeOfAWrite() {
        std::vector<SteadyClock::duration> times;
        for (int n = 0; n < 5; ++n) {
            Trial trial(dir / ("timing" + std::to_string(n)), n);
            WritingChild child(EnvFileWriter::destination(trial.project / ".env"), trial.newText,
                               trial.moveToTrash, GetParam());
            if (!child.waitUntilWriting())
                throw std::runtime_error("the writing child never started");
            const auto start = SteadyClock::now();
            child.waitForEnd();
            times.push_back(SteadyClock::now() - start);
        }
        // The median, times[2] of five, keeps a single slow run from stretching the delays.
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

} // namespace

// Writers killed at random moments of a replace: the file that stood at the name is never lost
// (it is at the name, beside it, or in the Trash), git shows nothing of what is left beside it
// whatever the ignore file holds (an anchored pattern, or none at all), and once the next write in
// the folder has finished, the folder holds only that write's file and the replaced file is in the
// Trash.
TEST_P(EnvFileWriterKillTest, AKilledReplaceNeverLosesTheOldFile) {
    // The delays reach past the end of a typical write: a median of 800 microseconds gives a span
    // of 1000, so some kills come when the write is already done.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(timeOfAWrite()) * 5 / 4;
    std::uniform_int_distribution<long long> delay(0, std::max<long long>(span.count(), 1));
    std::map<std::string, int> outcomes;
    const test::IgnoringRepository repository(dir / "git");

    for (int n = 0; n < trials; ++n) {
        SCOPED_TRACE("trial " + std::to_string(n));
        const fs::path root = dir / ("trial" + std::to_string(n));
        Trial trial(root, n);
        {
            WritingChild child(EnvFileWriter::destination(trial.project / ".env"), trial.newText,
                               trial.moveToTrash, GetParam());
            ASSERT_TRUE(child.waitUntilWriting());
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            child.kill();
            const int status = child.waitForEnd();
            // Both a death by the signal and a write that finished first are fine. A nonzero exit
            // status means that the write itself failed.
            ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
                << "the write failed with status " << WEXITSTATUS(status);
        }

        const auto inFolder = filesUnder(trial.project);
        const auto inTrash = filesUnder(trial.trash.folder() / "files");
        // The first list covers the name and whatever lies beside it, temporary folders included,
        // so the old text may be in any of the allowed places.
        ASSERT_TRUE(holds(inFolder, trial.oldText) || holds(inTrash, trial.oldText));
        const std::string atName = test::readFile(trial.project / ".env");
        // Collected for the table printed at the end; no check depends on it.
        outcomes[(atName == trial.oldText   ? "old"
                  : atName == trial.newText ? "new"
                                            : "none") +
                 std::string(" at the name, ") + std::to_string(inFolder.size() - 1) +
                 " beside it"]++;
        // Git shows of the folder what it shows of .env alone; it is asked when something is
        // beside it.
        const bool leftSomething =
            std::any_of(inFolder.begin(), inFolder.end(),
                        [&](const fs::path& f) { return f != trial.project / ".env"; });
        // A kill can leave the name empty, for example when the old file went to the Trash first
        // and the new one had no name yet. What git is expected to show depends on that.
        const bool atTheName = fs::exists(trial.project / ".env");
        for (std::size_t p = 0; leftSomething && p < test::IgnoringRepository::patterns.size(); ++p)
            ASSERT_EQ(repository.status(p, trial.project),
                      repository.shownAlone(p, ".env", atTheName))
                << "with " << test::IgnoringRepository::describe(p);

        // The first write after the kill is for another name, so what is left of .env must be
        // picked up by a write that has nothing to do with it.
        const auto next = EnvFileWriter::destination(trial.project / ".env.local");
        ASSERT_NO_THROW(
            EnvFileWriter::write("NEXT=1\n", next, false, 0600, trial.moveToTrash, GetParam()));
        // Looks again, because .env may or may not have survived the kill at its name; a replace
        // is asked for only if a file was seen.
        const auto replace = EnvFileWriter::destination(trial.project / ".env");
        ASSERT_NO_THROW(EnvFileWriter::write("NEXT=2\n", replace, replace.existing.has_value(),
                                             0600, trial.moveToTrash, GetParam()));

        std::vector<std::string> left;
        for (const auto& file : filesUnder(trial.project))
            left.push_back(file.filename().string());
        std::sort(left.begin(), left.end());
        ASSERT_EQ(left, (std::vector<std::string>{".env", ".env.local"}));
        EXPECT_EQ(test::readFile(trial.project / ".env"), "NEXT=2\n");
        // By now the old file has reached the Trash by one of three ways: the killed child, the
        // clean-up, or the replace just made.
        ASSERT_TRUE(holds(filesUnder(trial.trash.folder() / "files"), trial.oldText));
        // Frees the space after each trial, since the parent folder may be held in memory.
        fs::remove_all(root);
    }
    for (const auto& [outcome, count] : outcomes)
        std::printf("  %4d × %s\n", count, outcome.c_str());
}

// The second and third settings make the writer act as if the file system had no unnamed files or
// no name swaps, whatever the machine really offers.
INSTANTIATE_TEST_SUITE_P(FileSystems, EnvFileWriterKillTest,
                         ::testing::Values(EnvFileWriter::Overrides{},
                                           EnvFileWriter::Overrides{.unnamedTemporary = false},
                                           EnvFileWriter::Overrides{.exchange = false}),
                         [](const ::testing::TestParamInfo<EnvFileWriter::Overrides>& info) {
                             // These become part of the test names, so they have to differ and be
                             // plain letters or digits.
                             if (info.param.unnamedTemporary == false)
                                 return std::string("HiddenNewFile");
                             if (info.param.exchange == false)
                                 return std::string("NoSwap");
                             return std::string("Default");
                         });
