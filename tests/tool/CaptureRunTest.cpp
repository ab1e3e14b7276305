/*
 * Runs real shell commands through CaptureRun::run and checks the bytes that arrive, the status
 * returned and the notices on standard error. planFor builds a plan around one known secret, and
 * runShell runs a script with it into two temporary files. Tests that need a pipe, a shared file
 * or an early signal go through the same steps by hand: take runLock, create the SignalCapture,
 * run, then restore. From plain masking the tests move on to late output, readers that are slow,
 * stuck or gone, signals, memory use and binary data.
 */
#include "core/tool/CaptureRun.h"
#include "core/tool/KeltoError.h"
#include "core/tool/SignalCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;

namespace {

const std::string secret = "s3cr3t-value-123";
const std::string placeholder = "<concealed by orrindel: TOKEN>";
// The same string goes into the plan and into the expected output, so the tests here check when
// and where the notice appears, not how it is worded.
const std::string concealedNotice =
    "kelto: concealed secret values in this output (ORRINDEL_MASK=1 is set). Use --no-mask "
    "for raw output.";

class TempFile {
  public:
    TempFile() {
        char name[] = "/tmp/orrindel-captureXXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
    }
    // The name is kept until the end, since contents() and a test's cat command open the file by
    // path.
    ~TempFile() {
        close(fd_);
        unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::string contents() const {
        // Opens the file afresh, so reading starts at the first byte whatever offset the run's
        // writes left on fd_.
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    int fd_ = -1;
    std::string path_;
};

struct Result {
    int status = 0;
    std::string out;
    std::string err;
    int cleanups = 0;
};

// Both patterns carry the name TOKEN, so a match of either is reported under that one name.
std::vector<MaskPattern> tokenPatterns() {
    return {MaskPattern{toBytes(secret), {"TOKEN"}},
            MaskPattern{toBytes("czNjcjN0LXZhbHVlLTEyMw"), {"TOKEN"}}};
}

CapturePlan planFor(int out, int err) {
    // Both factories hold a share of the patterns, which therefore outlive this function for as
    // long as the plan can still make gates.
    auto patterns = std::make_shared<const std::vector<MaskPattern>>(tokenPatterns());
    CapturePlan plan;
    plan.stdoutGate = [patterns] {
        return makeGate(OutputGate::Role::standardOutput, patterns, false);
    };
    plan.stderrGate = [patterns] {
        return makeGate(OutputGate::Role::standardError, patterns, false);
    };
    // The plan gets plain descriptor numbers. The callers keep ownership and close them after the
    // run.
    plan.stdoutFD = out;
    plan.stderrFD = err;
    plan.concealedNotice = concealedNotice;
    return plan;
}

// PATH is needed because the scripts call programs such as head, tr, sleep and env by name.
Environment childEnvironment() {
    return {{"PATH", "/usr/bin:/bin"}, {"TOKEN", secret}};
}

// Goes through one whole run and returns what it left behind. adjust is called last before the
// run, so it can override anything planFor or this function has set, such as a deadline.
Result runShell(const std::string& script, const std::function<void(CapturePlan&)>& adjust = {}) {
    TempFile out, err;
    CapturePlan plan = planFor(out.fd(), err.fd());
    Result result;
    // Counts calls instead of setting a flag, so a cleanup that ran twice would show up as 2.
    plan.cleanup = [&result] { ++result.cleanups; };
    if (adjust)
        adjust(plan);
    {
        // The inner block ends the signal capture and frees the lock before the files are read.
        std::lock_guard lock(runLock());
        SignalCapture signals;
        result.status =
            CaptureRun::run("/bin/sh", {"sh", "-c", script}, childEnvironment(), signals, plan);
        signals.restore();
    }
    result.out = out.contents();
    result.err = err.contents();
    return result;
}

} // namespace

TEST(CaptureRun, MasksTheValueAndAppendsTheNotice) {
    auto r = runShell("printf %s \"$TOKEN\"; echo \"to stderr $TOKEN\" >&2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, placeholder);
    // Both streams concealed the value, yet the notice appears once, after the command's own
    // standard error.
    EXPECT_EQ(r.err, "to stderr " + placeholder + "\n" + concealedNotice + "\n");
    EXPECT_EQ(r.cleanups, 1);
}

TEST(CaptureRun, CombinedOutputPutsTheNoticeOnALineOfItsOwn) {
    TempFile file;
    CapturePlan plan = planFor(file.fd(), file.fd());
    // planFor does not compare the descriptors, so the shared destination has to be declared here.
    plan.combined = true;
    std::lock_guard lock(runLock());
    SignalCapture signals;
    int status = CaptureRun::run("/bin/sh", {"sh", "-c", "printf %s \"$TOKEN\""},
                                 childEnvironment(), signals, plan);
    signals.restore();
    EXPECT_EQ(status, 0);
    // The output ends without a newline, so one is added to keep the notice off the placeholder's
    // line. With separate streams stdout gets no such addition.
    EXPECT_EQ(file.contents(), placeholder + "\n" + concealedNotice + "\n");
}

TEST(CaptureRun, SecretWrittenInTwoPartsASecondApart) {
    // The first part could be the start of the secret, so it has to be held back through the
    // pause. Letting it out after some idle time would make the match impossible.
    auto r = runShell("printf %s s3cr3t-; sleep 1; printf '%s\\n' value-123");
    EXPECT_EQ(r.out, placeholder + "\n");
    EXPECT_EQ(r.err, concealedNotice + "\n");
}

TEST(CaptureRun, NulSeparatedEnvironmentIsMasked) {
    // Both commands print NUL bytes between variables, and those alone must not make the output
    // count as binary, which would pass the secret on.
    auto r = runShell("env -0; cat /proc/self/environ");
    EXPECT_EQ(r.out.find(secret), std::string::npos);
    EXPECT_NE(r.out.find("TOKEN=" + placeholder), std::string::npos);
}

TEST(CaptureRun, BinaryOutputPassesByteExactWithTheNotice) {
    auto r = runShell("printf '\\377\\0b'");
    EXPECT_EQ(r.status, 0);
    // The explicit length 3 is needed because the literal holds a NUL byte, where a plain
    // conversion would stop.
    EXPECT_EQ(r.out, std::string("\377\0b", 3));
    EXPECT_EQ(r.err, "kelto: binary output on stdout, not masked\n");
}

TEST(CaptureRun, ExitStatusPassesOnAndNothingConcealedMeansNoNotice) {
    auto r = runShell("echo plain; exit 3");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "plain\n");
    EXPECT_EQ(r.err, "");
    auto killed = runShell("kill -9 $$");
    // 128 + 9, the shell convention for a command ended by SIGKILL.
    EXPECT_EQ(killed.status, 137);
}

TEST(CaptureRun, PlanNoticesComeFirst) {
    auto r = runShell("echo \"$TOKEN\" >&2", [](CapturePlan& plan) {
        plan.notices = {"kelto: can't tell where stdout goes, so it isn't masked."};
    });
    EXPECT_EQ(r.err, "kelto: can't tell where stdout goes, so it isn't masked.\n" + placeholder +
                         "\n" + concealedNotice + "\n");
}

TEST(CaptureRun, BackgroundProcessHoldingThePipeIsCutOffAtTheDrainDeadline) {
    auto start = std::chrono::steady_clock::now();
    // The background subshell inherits stdout and keeps the pipe open for three seconds after the
    // shell has ended. A run that waited for end of file would break the two-second limit below.
    auto r = runShell("(sleep 3; echo late) & echo \"$TOKEN\"",
                      [](CapturePlan& plan) { plan.drainDeadline = 0.3; });
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    // The command itself ended with 0; the lost output turns that into 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, placeholder + "\n");
    EXPECT_EQ(r.err, "kelto: output after the command ended was cut off after 0.3 s\n" +
                         concealedNotice + "\n");
    EXPECT_EQ(r.cleanups, 1);
}

TEST(CaptureRun, ReaderThatWentAwayGives141) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // With no reader left, the first write to this pipe fails instead of blocking.
    close(ends[0]);
    TempFile err;
    CapturePlan plan = planFor(ends[1], err.fd());
    std::lock_guard lock(runLock());
    SignalCapture signals;
    int status = CaptureRun::run("/bin/sh", {"sh", "-c", "echo hello; echo bye"},
                                 childEnvironment(), signals, plan);
    signals.restore();
    close(ends[1]);
    // 128 + 13, as if the command had been ended by SIGPIPE. A reader that left is no reason for a
    // notice, so standard error stays empty.
    EXPECT_EQ(status, 141);
    EXPECT_EQ(err.contents(), "");
}

TEST(CaptureRun, SlowDestinationGetsEverythingInOrder) {
    // The destination reads nothing for half a second while the child writes far more than the
    // pause mark, so its writer sits in a full pipe.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::string received;
    // The reader needs its own thread, because the run below does not return before its output is
    // delivered or given up.
    std::thread reader([&received, from = ends[0]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        char buffer[65536];
        for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    TempFile err;
    CapturePlan plan = planFor(ends[1], err.fd());
    int status = 0;
    {
        std::lock_guard lock(runLock());
        SignalCapture signals;
        status = CaptureRun::run("/bin/sh",
                                 {"sh", "-c",
                                  "i=0; while [ $i -lt 3 ]; do head -c 4000000 /dev/zero | tr "
                                  "'\\0' a; echo \"$TOKEN\"; i=$((i+1)); done"},
                                 childEnvironment(), signals, plan);
        signals.restore();
    }
    // read returns 0 once the last write end is closed. Without this the reader's loop would not
    // end and join would block.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err.contents(), concealedNotice + "\n");
    std::string block = std::string(4000000, 'a') + placeholder + "\n";
    // About 12 MB are compared as a bool, so a failure prints the size and not both strings.
    EXPECT_TRUE(received == block + block + block) << received.size() << " bytes";
}

TEST(CaptureRun, StuckDestinationIsGivenUpAfterTheDeliveryDeadline) {
    int ends[2];
    // Both ends stay open with nobody reading, so writes block rather than fail once the pipe is
    // full. A million bytes is far more than a pipe holds by default.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    TempFile err;
    CapturePlan plan = planFor(ends[1], err.fd());
    plan.deliveryDeadline = 0.3;
    plan.writerGrace = 0.3;
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(runLock());
        SignalCapture signals;
        status = CaptureRun::run("/bin/sh", {"sh", "-c", "head -c 1000000 /dev/zero"},
                                 childEnvironment(), signals, plan);
        signals.restore();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    close(ends[0]);
    close(ends[1]);
    // As with output cut off at the drain deadline, undelivered output turns a success into 1.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.contents(),
              "kelto: output could not be delivered within 0.3 s, the rest was discarded\n");
}

TEST(CaptureRun, SignalBeforeTheStartEndsTheRunWithoutAChild) {
    TempFile out, err;
    CapturePlan plan = planFor(out.fd(), err.fd());
    int cleanups = 0;
    plan.cleanup = [&] { ++cleanups; };
    std::lock_guard lock(runLock());
    SignalCapture signals;
    // Must come after the SignalCapture is created, as SIGTERM would otherwise end the test
    // process. The run finds the signal already there and returns 128 + 15 = 143 without starting
    // the shell.
    kill(getpid(), SIGTERM);
    int status =
        CaptureRun::run("/bin/sh", {"sh", "-c", "echo started"}, childEnvironment(), signals, plan);
    signals.restore();
    EXPECT_EQ(status, 143);
    EXPECT_EQ(out.contents(), "");
    EXPECT_EQ(cleanups, 1);
}

TEST(CaptureRun, SpawnFailureStillCleansUp) {
    TempFile out, err;
    CapturePlan plan = planFor(out.fd(), err.fd());
    int cleanups = 0;
    plan.cleanup = [&] { ++cleanups; };
    std::lock_guard lock(runLock());
    SignalCapture signals;
    // The exception is caught here, so restore still runs and the cleanup count can be checked
    // after the failed start.
    EXPECT_THROW(
        CaptureRun::run("/nonexistent/command", {"nothing"}, childEnvironment(), signals, plan),
        KeltoError);
    signals.restore();
    EXPECT_EQ(cleanups, 1);
}

TEST(CaptureRun, FormatSeconds) {
    // A whole number loses its fraction, which gives "10 s" and not "10.0 s".
    EXPECT_EQ(formatSeconds(10.0), "10 s");
    EXPECT_EQ(formatSeconds(2.5), "2.5 s");
    EXPECT_EQ(formatSeconds(0.3), "0.3 s");
}

TEST(CaptureRun, SignalWhileOutputIsStillDrainingEndsTheRunAtOnce) {
    // The signal is aimed at the thread that executes the run. One sent to the whole process could
    // be delivered to the interrupter thread instead.
    pthread_t loop = pthread_self();
    std::thread interrupter([loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pthread_kill(loop, SIGINT);
    });
    auto start = std::chrono::steady_clock::now();
    // The shell ends at once, but its background part holds the pipe for two seconds, so the
    // SIGINT after half a second arrives while output is still being drained. The status is then
    // 128 + 2 = 130, although the command had ended with 0.
    auto r = runShell("(sleep 2; echo \"$TOKEN\") & echo first; exit 0");
    auto took = std::chrono::steady_clock::now() - start;
    interrupter.join();
    EXPECT_EQ(r.status, 130);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(r.cleanups, 1);
    EXPECT_EQ(r.out.find(secret), std::string::npos);
}

// Lost output never hides a failure: a non-zero status of the command passes on unchanged.
TEST(CaptureRun, LossNeverChangesANonZeroStatus) {
    // The same loss as in the drain deadline test, where a status of 0 became 1. Here the
    // command's own 3 has to survive.
    auto cutOff = runShell("(sleep 3; echo late) & echo \"$TOKEN\"; exit 3",
                           [](CapturePlan& plan) { plan.drainDeadline = 0.3; });
    EXPECT_EQ(cutOff.status, 3);
    EXPECT_EQ(cutOff.err, "kelto: output after the command ended was cut off after 0.3 s\n" +
                              concealedNotice + "\n");

    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    TempFile err;
    CapturePlan plan = planFor(ends[1], err.fd());
    int status = 0;
    {
        std::lock_guard lock(runLock());
        SignalCapture signals;
        status = CaptureRun::run("/bin/sh", {"sh", "-c", "echo hello; exit 3"}, childEnvironment(),
                                 signals, plan);
        signals.restore();
    }
    close(ends[1]);
    EXPECT_EQ(status, 3); // not 141, though the reader went away
}

namespace {

// The number after "field:" in a /proc file of lines such as "VmRSS:  1234 kB"; -1 when absent.
long numberIn(const std::string& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a longer field with the same beginning from matching. stol skips the
        // blanks and stops at the unit, so "VmRSS:  1234 kB" gives 1234.
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    }
    // Also the result when the file cannot be opened, as for a process that is gone.
    return -1;
}

} // namespace

// A reader that stops reading holds the command back instead of making the tool keep everything:
// the tool's peak memory stays near the 4 MiB pause mark while 64 MiB pass through.
TEST(CaptureRun, AStoppedReaderKeepsTheToolsMemoryBounded) {
    constexpr long total = 64L << 20;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    TempFile err;
    // Taken before the fork as the base for the peak. The limit at the end is 24 << 10 = 24576
    // KiB, or 24 MiB, above it, which a tool that stored all 64 MiB would exceed.
    long before = numberIn("/proc/self/status", "VmRSS");
    // The run gets a process of its own so that wait4 can report its peak memory apart from this
    // one's.
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        CapturePlan plan = planFor(ends[1], err.fd());
        std::lock_guard lock(runLock());
        SignalCapture signals;
        int status = CaptureRun::run(
            "/bin/sh",
            {"sh", "-c",
             "head -c " + std::to_string(total) + " /dev/zero | tr '\\0' a; echo \"$TOKEN\""},
            childEnvironment(), signals, plan);
        signals.restore();
        // _exit skips destructors and exit handlers, so the child's copy of err does not remove
        // the parent's file and the child does not go on with the other tests.
        _exit(status);
    }
    // The parent's write end has to go, or the reading loop below would not see end of file after
    // the child exits.
    close(ends[1]);
    // Stopped: read nothing until the tool has read nothing more for a second.
    std::string io = "/proc/" + std::to_string(child) + "/io";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long lastRead = -1;
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        // rchar counts the bytes the process has obtained through read calls, so a value that
        // stands still shows that the tool has stopped taking output from the command.
        long read = numberIn(io, "rchar");
        auto now = std::chrono::steady_clock::now();
        if (read != lastRead) {
            lastRead = read;
            lastChange = now;
        } else if (now - lastChange > std::chrono::seconds(1)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string tail;
    char buffer[65536];
    long count = 0;
    while (true) {
        ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        count += n;
        tail = (tail + std::string(buffer, static_cast<std::size_t>(n)));
        // Just the last 4096 bytes are kept for the check of the ending; count stands for the
        // rest.
        if (tail.size() > 4096)
            tail.erase(0, tail.size() - 4096);
    }
    close(ends[0]);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // 67108864 bytes of 'a', the placeholder's 30 and a newline: 67108895.
    EXPECT_EQ(count, total + static_cast<long>(placeholder.size()) + 1);
    EXPECT_TRUE(tail.ends_with(std::string(100, 'a') + placeholder + "\n"));
    // ru_maxrss is in KiB; the child started with this process's pages.
    EXPECT_LT(usage.ru_maxrss - before, 24L << 10)
        << "peak " << usage.ru_maxrss << " KiB against " << before << " KiB at the start";
}

// Long output goes to the masker a whole read at a time once the gate has decided; a read that
// holds a NUL byte goes slice by slice, so that NUL-separated text is still masked and binary
// output still passes unmasked from its first NUL byte on, wherever the reads begin.
TEST(CaptureRun, LongOutputWithNulSeparatedTextAndThenBinaryOutput) {
    std::string text;
    for (int line = 0; text.size() < (2u << 20); ++line) {
        text += "line " + std::to_string(line) + " of the log";
        if (line % 997 == 0)
            text += " token " + secret;
        text += '\n';
        // A secret across each 64 KiB boundary of the text.
        std::size_t left = 65536 - text.size() % 65536;
        // With 50 bytes left, 45 'x' are added, so 5 bytes of the 16-byte secret lie before the
        // boundary and 11 after it. The lower bound keeps left - 5 positive, and the window is
        // wider than the longest line, so no boundary is jumped over.
        if (left >= 10 && left < 100)
            text += std::string(left - 5, 'x') + secret + '\n';
    }
    // The lengths are given because the literals hold NUL bytes: "A=1", a NUL and "TOKEN=" make
    // 10.
    for (int k = 0; k < 500; ++k)
        text += std::string("A=1\0TOKEN=", 10) + secret + std::string("\0", 1);
    // More than a slice of plain text: no slice holds both kinds of NUL bytes.
    for (int k = 0; k < 200; ++k)
        text += "after the environment " + secret + "\n";
    std::string binary;
    for (int k = 0; k < 4096; ++k)
        binary += std::string("\377\0", 2);
    // This secret comes after the binary bytes and is expected to come out unmasked.
    binary += "binary " + secret + std::string("\0\377", 2);
    TempFile input;
    ASSERT_EQ(write(input.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(write(input.fd(), binary.data(), binary.size()), static_cast<ssize_t>(binary.size()));

    StreamMasker masker(tokenPatterns());
    // The expected output comes from a StreamMasker used directly. It gets the text and the first
    // binary byte, \377, which precedes the first NUL; abandon then gives back what it still held,
    // and the rest of the binary data is added as it is.
    std::string expected = masker.mask(text + binary.substr(0, 1));
    expected += masker.abandon();
    expected += binary.substr(1);
    auto r = runShell("cat '" + input.path() + "'");
    EXPECT_EQ(r.status, 0);
    // The size is checked first and stops the test on a mismatch, and the contents are compared as
    // a bool, so a failure does not print megabytes.
    ASSERT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
    EXPECT_NE(r.err.find("kelto: binary output on stdout, not masked\n"), std::string::npos);
}
