#include "core/tool/OutputWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;

namespace {

// Waits, within a bound, for the writer to end.
OutputWriter::Status waitForEnd(OutputWriter& writer) {
    for (int k = 0; k < 500; ++k) {
        auto status = writer.status();
        if (status.exited)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return writer.status();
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
    auto writer = OutputWriter::start(ends[1], -1);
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
    auto status = waitForEnd(*writer);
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
    auto writer = OutputWriter::start(ends[1], -1);
    writer->enqueue("data");
    auto status = waitForEnd(*writer);
    EXPECT_EQ(status.failure, OutputWriter::Failure::brokenPipe);
    EXPECT_EQ(status.pending, 0u);
    close(ends[1]);
}

TEST(OutputWriter, AbandonInterruptsABlockedWrite) {
    // As in a capture: SIGUSR2 has a handler that does nothing and does not restart calls.
    struct sigaction nothing {
    }, previous{};
    nothing.sa_handler = [](int) {};
    sigaction(SIGUSR2, &nothing, &previous);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    auto writer = OutputWriter::start(ends[1], -1);
    writer->enqueue(std::string(1 << 20, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(writer->abandon(2.0));
    EXPECT_EQ(writer->status().pending, 0u);
    EXPECT_TRUE(writer->abandon(0.1));
    close(ends[0]);
    close(ends[1]);
    sigaction(SIGUSR2, &previous, nullptr);
}

TEST(OutputWriter, StallDelaysTheFirstWrite) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    auto writer = OutputWriter::start(ends[1], -1, 0.3);
    writer->enqueue("first");
    writer->enqueue("second");
    writer->finishInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char buffer[64];
    EXPECT_LT(read(ends[0], buffer, sizeof buffer), 0);
    waitForEnd(*writer);
    ssize_t n = read(ends[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "firstsecond");
    close(ends[0]);
    close(ends[1]);
}
