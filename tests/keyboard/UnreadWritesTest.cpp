#include "tests/keyboard/UnreadWrites.h"

#include "core/platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::testing {
namespace {

// The other end of a socket held by a process of its own, which reads so many bytes once told to
// and then ends.
class ReaderElsewhere {
  public:
    ReaderElsewhere(UniqueFd end, std::size_t bytes) {
        int told[2];
        if (pipe2(told, O_CLOEXEC) != 0)
            return;
        UniqueFd tellRead(told[0]);
        tell_ = UniqueFd(told[1]);
        reader_ = _Fork();
        if (reader_ == 0) {
            tell_.reset();
            char byte;
            while (read(tellRead.get(), &byte, 1) < 0 && errno == EINTR) {
            }
            char chunk[4096];
            for (ssize_t got = 0; bytes > 0 && (got = read(end.get(), chunk, sizeof(chunk))) != 0;)
                bytes -= got > 0 ? static_cast<std::size_t>(got) : 0;
            _exit(0);
        }
    }
    ~ReaderElsewhere() { readAll(); }
    ReaderElsewhere(const ReaderElsewhere&) = delete;
    ReaderElsewhere& operator=(const ReaderElsewhere&) = delete;

    bool started() const { return reader_ > 0; }
    // Tells it to read, and waits until it has ended.
    void readAll() {
        if (reader_ <= 0)
            return;
        tell_.reset();
        while (waitpid(reader_, nullptr, 0) < 0 && errno == EINTR) {
        }
        reader_ = 0;
    }

  private:
    UniqueFd tell_;
    pid_t reader_ = 0;
};

TEST(UnreadWrites, CountsWhatTheOtherEndHasNotReadUntilItIs) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const UniqueFd writer(ends[0]);
    const std::string sent(100'000, 'x');
    ReaderElsewhere reader(UniqueFd(ends[1]), sent.size());
    ASSERT_TRUE(reader.started());
    ASSERT_EQ(write(writer.get(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));

    const auto before = unreadWrites(getpid());
    ASSERT_TRUE(before.has_value());
    EXPECT_GE(*before, sent.size());

    reader.readAll();
    const auto after = unreadWrites(getpid());
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(*after, sent.size());
}

TEST(UnreadWrites, NothingToTellOfAProcessThatIsGone) {
    EXPECT_FALSE(unreadWrites(0x3fffffff).has_value());
}

} // namespace
} // namespace orrindel::testing
