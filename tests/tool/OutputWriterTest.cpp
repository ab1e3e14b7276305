#include "core/tool/OutputWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace orrindel;

namespace {

using Clock = std::chrono::steady_clock;

// The eventfd a writer wakes its loop through, as a capture makes it.
struct WakeUp {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~WakeUp() { close(fd); }
};

// Waits for the writer to end, woken by it; gives up after a minute.
OutputWriter::Status waitForEnd(OutputWriter& writer, const WakeUp& wake) {
    auto deadline = Clock::now() + std::chrono::minutes(1);
    while (true) {
        auto status = writer.status();
        if (status.exited || Clock::now() >= deadline)
            return status;
        pollfd p{wake.fd, POLLIN, 0};
        poll(&p, 1, 1000);
        std::uint64_t count = 0;
        (void)!read(wake.fd, &count, sizeof count);
    }
}

// Whether the pipe fills up within a minute: its reader has read nothing, so a writer that wrote
// more than it holds sits in its write.
bool waitUntilFull(int readEnd) {
    const int capacity = fcntl(readEnd, F_GETPIPE_SZ);
    auto deadline = Clock::now() + std::chrono::minutes(1);
    int held = 0;
    while (Clock::now() < deadline) {
        if (ioctl(readEnd, FIONREAD, &held) == 0 && held >= capacity)
            return true;
        poll(nullptr, 0, 1);
    }
    return false;
}

struct IgnorePipe {
    struct sigaction previous {};
    IgnorePipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
    }
    ~IgnorePipe() { sigaction(SIGPIPE, &previous, nullptr); }
};

} // namespace

TEST(OutputWriter, WritesChunksInOrderThroughAFullNonBlockingPipe) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    WakeUp wake;
    auto writer = OutputWriter::start(ends[1], wake.fd);
    std::string expected;
    for (int k = 0; k < 40; ++k) {
        std::string chunk(10000, static_cast<char>('a' + k % 26));
        expected += chunk;
        writer->enqueue(chunk);
    }
    EXPECT_EQ(writer->enqueue(""), writer->status().pending);
    writer->finishInput();
    std::string got;
    fcntl(ends[0], F_SETFL, 0);
    char buffer[65536];
    while (got.size() < expected.size()) {
        ssize_t n = read(ends[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, expected);
    auto status = waitForEnd(*writer, wake);
    EXPECT_TRUE(status.exited);
    EXPECT_FALSE(status.failure);
    EXPECT_EQ(writer->enqueue("late"), 0u);
    close(ends[0]);
    close(ends[1]);
}

TEST(OutputWriter, ReaderGoneIsABrokenPipe) {
    IgnorePipe ignore;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    WakeUp wake;
    auto writer = OutputWriter::start(ends[1], wake.fd);
    writer->enqueue("data");
    auto status = waitForEnd(*writer, wake);
    EXPECT_EQ(status.failure, OutputWriter::Failure::brokenPipe);
    EXPECT_EQ(status.pending, 0u);
    close(ends[1]);
}

TEST(OutputWriter, AbandonInterruptsABlockedWrite) {
    // As in a capture: the interrupting signal has a handler that does nothing and does not
    // restart calls.
    struct sigaction nothing {
    }, previous{};
    nothing.sa_handler = [](int) {};
    sigaction(OutputWriter::interruptSignal, &nothing, &previous);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    auto writer = OutputWriter::start(ends[1], -1);
    writer->enqueue(std::string(1 << 20, 'x'));
    ASSERT_TRUE(waitUntilFull(ends[0]));
    EXPECT_TRUE(writer->abandon(2.0));
    EXPECT_EQ(writer->status().pending, 0u);
    EXPECT_TRUE(writer->abandon(0.1));
    close(ends[0]);
    close(ends[1]);
    sigaction(OutputWriter::interruptSignal, &previous, nullptr);
}
