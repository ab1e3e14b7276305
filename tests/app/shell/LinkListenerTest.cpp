#include "app/shell/LinkListener.h"
#include "core/platform/AppHandOff.h"
#include "tests/app/shell/ShellFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

using namespace orrindel;
using namespace orrindel::testing;
namespace fs = std::filesystem;

namespace {

struct ListenerHarness {
    fs::path folder;
    fs::path socket;
    std::vector<std::string> taken;
    std::function<void(const std::string&)> onTake;
    // Every line is answered with this at once, or, when `hold` is set, kept for the test to
    // answer.
    HandOffAnswer answer = HandOffAnswer::taken();
    bool hold = false;
    std::vector<LinkListener::Reply> held;
    std::unique_ptr<LinkListener> listener;

    ListenerHarness() {
        std::string pattern = (fs::temp_directory_path() / "orrindel-listener-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        socket = folder / "test.socket";
    }
    ~ListenerHarness() {
        listener.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void listen() {
        std::string error;
        UniqueFd fd = listenAt(socket, error);
        ASSERT_TRUE(fd) << error;
        listener = std::make_unique<LinkListener>(
            std::move(fd), socket, [this](const std::string& line, LinkListener::Reply reply) {
                taken.push_back(line);
                if (onTake)
                    onTake(line);
                if (hold)
                    held.push_back(std::move(reply));
                else
                    reply(answer);
            });
    }
    UniqueFd connectClient() const {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket.native().copy(address.sun_path, socket.native().size());
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
};

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

} // namespace

TEST(LinkListener, TheToolsLinkIsTakenBeforeTheAnswer) {
    ListenerHarness h;
    h.listen();
    UniqueFd client = h.connectClient();
    bool answeredBeforeTaken = true;
    h.onTake = [&](const std::string&) { answeredBeforeTaken = readable(client.get()); };
    std::string line = "orrindel://import?project=a&path=/x/.env&namespace=test\n";
    ASSERT_EQ(::send(client.get(), line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));
    ASSERT_TRUE(spinUntil([&] { return readable(client.get()); }));
    EXPECT_FALSE(answeredBeforeTaken);
    EXPECT_EQ(h.taken, std::vector<std::string>{line.substr(0, line.size() - 1)});
    EXPECT_EQ(readAll(client.get()), "ok\n");
}

TEST(LinkListener, TheToolsHandOffGetsItsAnswer) {
    ListenerHarness h;
    h.listen();
    AppHandOff handOff{.socketFolder = h.folder.string(),
                       .namespaceName = "test",
                       .executable = ownExecutable(),
                       .timeLimit = std::chrono::seconds(30),
                       .startWhenAbsent = false};
    std::optional<bool> sent;
    std::thread tool([&] { sent = handOff.send("orrindel://export?p"); });
    ASSERT_TRUE(spinUntil([&] { return !h.taken.empty(); }));
    tool.join();
    EXPECT_EQ(sent, true);
    EXPECT_EQ(h.taken, std::vector<std::string>{"orrindel://export?p"});
}

TEST(LinkListener, TheAnswerMayComeLaterAndSaysWhatBecameOfTheLink) {
    struct Case {
        HandOffAnswer given;
        HandOffAnswer received;
    } cases[] = {
        {HandOffAnswer::taken(), HandOffAnswer::taken()},
        {HandOffAnswer::refused("Import can't open right now. Finish or skip setup first."),
         HandOffAnswer::refused("Import can't open right now. Finish or skip setup first.")},
        // A sentence that names a file keeps to one plain line.
        {HandOffAnswer::refused("No folder at /tmp/a\nb\x1b[31m."),
         HandOffAnswer::refused("No folder at /tmp/a b [31m.")},
        {HandOffAnswer::none(), HandOffAnswer::none()},
    };
    for (const auto& c : cases) {
        ListenerHarness h;
        h.hold = true;
        h.listen();
        AppHandOff handOff{.socketFolder = h.folder.string(),
                           .namespaceName = "test",
                           .executable = ownExecutable(),
                           .timeLimit = std::chrono::seconds(30),
                           .startWhenAbsent = false};
        std::optional<HandOffAnswer> received;
        std::atomic<bool> answered = false;
        std::thread tool([&] {
            received = handOff.deliver("orrindel://import?p");
            answered = true;
        });
        ASSERT_TRUE(spinUntil([&] { return h.held.size() == 1; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(answered) << "the tool waits for the answer";
        h.held.front()(c.given);
        h.held.front()(HandOffAnswer::taken()); // a second answer is never sent
        tool.join();
        EXPECT_EQ(received, c.received) << c.given.reason;
    }
}

TEST(LinkListener, LinesArrivingInPiecesAndSeveralPeersAreTakenInTheirOrder) {
    ListenerHarness h;
    h.listen();
    UniqueFd first = h.connectClient();
    ASSERT_EQ(::send(first.get(), "orrindel://imp", 14, 0), 14);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(h.taken.empty());
    ASSERT_EQ(::send(first.get(), "ort?1\n", 6, 0), 6);
    ASSERT_TRUE(spinUntil([&] { return h.taken.size() == 1; }));
    UniqueFd second = h.connectClient();
    ASSERT_EQ(::send(second.get(), "orrindel://import?2\n", 20, 0), 20);
    ASSERT_TRUE(spinUntil([&] { return h.taken.size() == 2; }));
    EXPECT_EQ(h.taken, (std::vector<std::string>{"orrindel://import?1", "orrindel://import?2"}));
}

TEST(LinkListener, APeerThatHangsUpOrSendsTooMuchGetsNothingTaken) {
    ListenerHarness h;
    h.listen();
    {
        UniqueFd quitter = h.connectClient();
        ASSERT_EQ(::send(quitter.get(), "orrindel://import?half", 22, 0), 22);
    }
    UniqueFd flooder = h.connectClient();
    std::string flood(LinkListener::maxLineBytes + 4096, 'x');
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < flood.size()) {
            ssize_t n =
                ::send(flooder.get(), flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    });
    // The flooder's connection is ended: its reads see the end, never "ok".
    ASSERT_TRUE(spinUntil([&] {
        pollfd p{flooder.get(), POLLIN | POLLHUP, 0};
        return ::poll(&p, 1, 0) == 1;
    }));
    writer.join();
    EXPECT_EQ(readAll(flooder.get()), "");
    // The listener still works afterwards.
    UniqueFd client = h.connectClient();
    ASSERT_EQ(::send(client.get(), "orrindel://import?ok\n", 21, 0), 21);
    ASSERT_TRUE(spinUntil([&] { return !h.taken.empty(); }));
    EXPECT_EQ(h.taken, std::vector<std::string>{"orrindel://import?ok"});
}

TEST(LinkListener, ItsSocketFileGoesWithItButNotOneBoundAfterIt) {
    ListenerHarness h;
    h.listen();
    EXPECT_TRUE(fs::exists(fs::symlink_status(h.socket)));
    h.listener.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.socket)));

    h.listen();
    // Something else put its own socket there meanwhile: it stays.
    std::string error;
    UniqueFd other = listenAt(h.socket, error);
    ASSERT_TRUE(other) << error;
    h.listener.reset();
    EXPECT_TRUE(fs::exists(fs::symlink_status(h.socket)));
}

TEST(LinkListener, ASocketLeftByAnEarlierRunIsReplaced) {
    ListenerHarness h;
    std::string error;
    UniqueFd stale = listenAt(h.socket, error);
    ASSERT_TRUE(stale) << error;
    stale.reset(); // the file stays, nobody listens
    h.listen();
    UniqueFd client = h.connectClient();
    ASSERT_EQ(::send(client.get(), "reopen\n", 7, 0), 7);
    ASSERT_TRUE(spinUntil([&] { return !h.taken.empty(); }));
    EXPECT_EQ(h.taken, std::vector<std::string>{"reopen"});
}
