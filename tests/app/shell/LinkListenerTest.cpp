#include "app/shell/LinkListener.h"
#include "core/platform/AppHandOff.h"
#include "tests/app/shell/ConnectionFlood.h"
#include "tests/app/shell/ShellFakes.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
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
    std::chrono::milliseconds timeLimit = LinkListener::connectionTimeLimit;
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
            std::move(fd), socket,
            [this](const std::string& line, LinkListener::Reply reply) {
                taken.push_back(line);
                if (onTake)
                    onTake(line);
                if (hold)
                    held.push_back(std::move(reply));
                else
                    reply(answer);
            },
            nullptr, timeLimit);
    }
    UniqueFd connectClient() const {
        UniqueFd fd = unconnected();
        connect(fd);
        return fd;
    }
    static UniqueFd unconnected() {
        return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    }
    void connect(const UniqueFd& fd) const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket.native().copy(address.sun_path, socket.native().size());
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
};

// While it lives, the process may open only `room` more descriptors: the soft limit is lowered
// and the free numbers below the highest open descriptor are taken.
class DescriptorRoom {
  public:
    explicit DescriptorRoom(int room) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highest + 1 + room);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        while (true) {
            UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (!fd || fd.get() > highest)
                break;
            holes_.push_back(std::move(fd));
        }
    }
    ~DescriptorRoom() {
        taken_.clear();
        holes_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorRoom(const DescriptorRoom&) = delete;
    DescriptorRoom& operator=(const DescriptorRoom&) = delete;

    // Takes every descriptor still free.
    void takeAll() {
        while (true) {
            UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (!fd)
                return;
            taken_.push_back(std::move(fd));
        }
    }
    void giveBack() { taken_.clear(); }

  private:
    rlimit saved_{};
    std::vector<UniqueFd> holes_, taken_;
};

// How often the event loop went to sleep waiting for something to happen, in a second of running.
int wakeupsInASecond() {
    int wakeups = 0;
    auto counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                     &QAbstractEventDispatcher::aboutToBlock, [&] { ++wakeups; });
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakeups;
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Whether the peer has ended the connection: its end is readable and reads nothing more.
bool endedByPeer(int fd) {
    char c;
    return readable(fd) && ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The tool as the application meets it, with the tool's own time limit.
AppHandOff toolFor(const ListenerHarness& h) {
    return AppHandOff{.socketFolder = h.folder.string(),
                      .namespaceName = "test",
                      .executable = ownExecutable(),
                      .startWhenAbsent = false};
}

// Runs the event loop while the tool hands over `link`, and gives its answer.
HandOffAnswer handOver(const AppHandOff& tool, const std::string& link) {
    std::optional<HandOffAnswer> answer;
    std::atomic<bool> done = false;
    std::thread peer([&] {
        answer = tool.deliver(link);
        done = true;
    });
    spinUntil([&] { return done.load(); }, 60'000);
    peer.join();
    return answer.value_or(HandOffAnswer::none());
}

// Heap memory the process holds, all threads' arenas and large blocks together.
std::size_t heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Timers waiting to fire for the listener: its own and its children's, and the ones that
// QTimer::singleShot keeps for a receiver as children of the event dispatcher.
std::size_t pendingTimers(QObject& listener) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QList<QObject*> holders = listener.findChildren<QObject*>();
    holders.append(&listener);
    holders.append(dispatcher->findChildren<QObject*>());
    std::size_t pending = 0;
    for (QObject* holder : holders)
        pending += static_cast<std::size_t>(dispatcher->registeredTimers(holder).size());
    return pending;
}

// How many connections a listening Unix socket holds waiting to be accepted, at most.
std::size_t backlogRoom() {
    std::size_t room = 128;
    std::ifstream("/proc/sys/net/core/somaxconn") >> room;
    return room;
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

// With every descriptor in use, a waiting peer can't be accepted: the listener waits for one to
// come free instead of trying again at once, and answers the peer when one does.
TEST(LinkListener, WithoutAFreeDescriptorItWaitsAndAnswersOnceOneIsFree) {
    ListenerHarness h;
    h.listen();
    UniqueFd client = ListenerHarness::unconnected();
    DescriptorRoom room(4);
    room.takeAll();
    h.connect(client);
    const std::string line = "orrindel://import?p\n";
    ASSERT_EQ(::send(client.get(), line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));

    const int wakeups = wakeupsInASecond();
    EXPECT_LT(wakeups, 100) << "the event loop spins";
    EXPECT_TRUE(h.taken.empty());

    room.giveBack();
    ASSERT_TRUE(spinUntil([&] { return readable(client.get()); }));
    EXPECT_EQ(readAll(client.get()), "ok\n");
    EXPECT_EQ(h.taken, std::vector<std::string>{"orrindel://import?p"});
}

// A flood of connections that never send a line can't use up the descriptors: beyond the cap the
// oldest idle one is ended, and the tool, which sends its line at once, is answered within its
// time limit while the flood's connections are still open, even with more of them arriving
// after it.
TEST(LinkListener, IdleConnectionsAreCappedAndTheToolIsStillAnswered) {
    ListenerHarness h;
    h.listen();
    std::vector<UniqueFd> flood;
    for (std::size_t i = 0; i < 4 * LinkListener::maxIdleConnections; ++i)
        flood.push_back(ListenerHarness::unconnected());
    UniqueFd client = ListenerHarness::unconnected();
    // Room for the cap and a few more, far fewer than the flood.
    DescriptorRoom room(static_cast<int>(LinkListener::maxIdleConnections) + 8);
    const auto half = flood.begin() + static_cast<std::ptrdiff_t>(flood.size() / 2);
    std::for_each(flood.begin(), half, [&](const UniqueFd& fd) { h.connect(fd); });
    h.connect(client);
    const std::string line = "orrindel://import?p\n";
    ASSERT_EQ(::send(client.get(), line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));
    std::for_each(half, flood.end(), [&](const UniqueFd& fd) { h.connect(fd); });

    const auto toolWaits = static_cast<int>(AppHandOff{}.timeLimit.count());
    ASSERT_TRUE(spinUntil([&] { return readable(client.get()); }, toolWaits));
    EXPECT_EQ(readAll(client.get()), "ok\n");
    const auto ended = std::count_if(flood.begin(), flood.end(), [](const UniqueFd& fd) {
        char c;
        return readable(fd.get()) && ::recv(fd.get(), &c, 1, MSG_DONTWAIT) == 0;
    });
    EXPECT_LE(flood.size() - static_cast<std::size_t>(ended), LinkListener::maxIdleConnections);
}

// A local process connecting and hanging up in a loop can't keep the tool out: the tool's link is
// answered within the tool's own time limit while the flood goes on, and again right after it.
TEST(LinkListener, TheToolIsAnsweredDuringAFloodOfConnectionsAndRightAfterIt) {
    ListenerHarness h;
    h.listen();
    const AppHandOff tool = toolFor(h);
    ConnectionFlood flood(h.socket);
    ASSERT_TRUE(spinUntil([&] { return flood.connections() > 5'000; }));

    EXPECT_EQ(handOver(tool, "orrindel://import?during"), HandOffAnswer::taken());
    ASSERT_FALSE(flood.finished()) << "the flood had ended before the tool was answered";

    flood.stop();
    EXPECT_EQ(handOver(tool, "orrindel://import?after"), HandOffAnswer::taken());
    EXPECT_EQ(h.taken,
              (std::vector<std::string>{"orrindel://import?during", "orrindel://import?after"}));
}

// Whatever a connection holds ends with it: after a flood of tens of thousands of connections the
// listener holds none, and the process no more descriptors, timers and memory than before.
TEST(LinkListener, AFloodLeavesNoConnectionDescriptorTimerOrMemoryBehind) {
    ListenerHarness h;
    // Nothing is ended for its time here, whatever the pace of the machine.
    h.timeLimit = std::chrono::minutes(10);
    h.listen();
    const auto answeredOn = [&](const UniqueFd& client, const std::string& line) {
        const std::string sent = line + "\n";
        EXPECT_EQ(::send(client.get(), sent.data(), sent.size(), 0),
                  static_cast<ssize_t>(sent.size()));
        EXPECT_TRUE(spinUntil([&] { return readable(client.get()); }));
        EXPECT_EQ(readAll(client.get()), "ok\n");
    };
    const auto lineAnswered = [&](const std::string& line) { answeredOn(h.connectClient(), line); };
    // What the first connections and the event loop allocate once is in place before counting.
    {
        ConnectionFlood warmUp(h.socket, 2'000);
        ASSERT_TRUE(spinUntil([&] { return warmUp.finished(); }));
    }
    lineAnswered("orrindel://import?first");
    ASSERT_TRUE(spinUntil([&] { return h.listener->openConnections() == 0; }));
    const std::size_t heap = heapInUse();
    const std::size_t descriptors = openDescriptors();
    const std::size_t timers = pendingTimers(*h.listener);

    constexpr std::size_t peers = 50'000;
    {
        ConnectionFlood flood(h.socket, peers);
        ASSERT_TRUE(spinUntil([&] { return flood.finished(); }, 60'000));
        ASSERT_EQ(flood.connections(), peers);
    }
    // Peers that wait are each taken on as idle connections, most of them then pushed out as the
    // oldest idle one.
    {
        ConnectionFlood waiting(h.socket, 5'000, std::chrono::seconds(20),
                                ConnectionFlood::Peers::waitToBeEnded);
        ASSERT_TRUE(spinUntil([&] { return waiting.finished(); }, 60'000));
        ASSERT_EQ(waiting.connections(), 5'000u);
    }
    // Peers are accepted in the order they connected: once this one is answered, every peer of
    // the flood has been accepted.
    lineAnswered("orrindel://import?flooded");
    ASSERT_TRUE(spinUntil([&] { return h.listener->openConnections() == 0; }));
    // Most of the flood's peers had gone by the time they were accepted; these go only once the
    // listener has taken them on, before their line, halfway through it, or once answered.
    for (int i = 0; i < 600; ++i) {
        UniqueFd peer = h.connectClient();
        ASSERT_TRUE(spinUntil([&] { return h.listener->openConnections() == 1; }));
        if (i % 3 == 1) {
            ASSERT_EQ(::send(peer.get(), "orrindel://imp", 14, 0), 14);
        } else if (i % 3 == 2) {
            answeredOn(peer, "orrindel://import?" + std::to_string(i));
        }
        peer.reset();
        ASSERT_TRUE(spinUntil([&] { return h.listener->openConnections() == 0; })) << i;
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_LE(pendingTimers(*h.listener), timers) << "timers outlived their connections";
    // A few bytes a connection left behind would be megabytes here.
    EXPECT_LT(heapInUse(), heap + 2 * 1024 * 1024)
        << "grew by " << (heapInUse() - heap) << " bytes over " << peers << " connections";
}

// Many peers waiting at once are accepted a batch at a time, each turn of the event loop running
// whatever else is due (the tool's line, a quit signal, timers) before the next batch.
TEST(LinkListener, WaitingPeersAreAcceptedABatchAtATurnOfTheEventLoop) {
    ListenerHarness h;
    h.listen();
    QCoreApplication::processEvents(); // its first look at the backlog
    const std::size_t waiting = std::min<std::size_t>(2'000, backlogRoom() - 1);
    for (std::size_t i = 0; i < waiting; ++i)
        h.connectClient(); // and hung up at once
    UniqueFd last = h.connectClient();
    const std::string line = "orrindel://import?last\n";
    ASSERT_EQ(::send(last.get(), line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));

    int turns = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++turns; });
    ASSERT_TRUE(spinUntil([&] { return readable(last.get()); }));
    QObject::disconnect(awake);
    EXPECT_EQ(readAll(last.get()), "ok\n");
    EXPECT_GE(static_cast<std::size_t>(turns), waiting / LinkListener::acceptBatch)
        << "one turn accepted more than a batch";
}

// A connection whose line, or whose answer, doesn't come within the time limit is ended without
// an answer; so is every later one once its own time is up, however the connections came.
TEST(LinkListener, AConnectionIsEndedUnansweredWhenItsTimeIsUp) {
    ListenerHarness h;
    h.hold = true;
    h.timeLimit = std::chrono::milliseconds(500);
    h.listen();
    struct Case {
        std::string name;
        std::string sent;
    } cases[] = {
        {"sends nothing", ""},
        {"sends half a line", "orrindel://imp"},
        {"is never answered", "orrindel://import?held\n"},
        {"sends nothing, connecting last", ""},
    };
    std::vector<UniqueFd> peers;
    for (const auto& c : cases) {
        peers.push_back(h.connectClient());
        if (!c.sent.empty()) {
            ASSERT_EQ(::send(peers.back().get(), c.sent.data(), c.sent.size(), 0),
                      static_cast<ssize_t>(c.sent.size()));
        }
        // Some time apart, so their times run out one after another.
        spinUntil([] { return false; }, 200);
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
        EXPECT_TRUE(spinUntil([&] { return endedByPeer(peers[i].get()); })) << cases[i].name;
        EXPECT_EQ(readAll(peers[i].get()), "") << cases[i].name;
    }
    EXPECT_EQ(h.listener->openConnections(), 0u);
    ASSERT_EQ(h.held.size(), 1u);
    h.held.front()(HandOffAnswer::taken()); // too late: nothing is sent, nothing breaks
}

// Timers that fall due during a flood run while it goes on, as they do in the application's own
// event loop: accepting leaves the rest of the application its turn.
TEST(LinkListener, TimersRunDuringAFloodOfConnections) {
    ListenerHarness h;
    h.listen();
    ConnectionFlood flood(h.socket);
    ASSERT_TRUE(spinUntil([&] { return flood.connections() > 5'000; }));
    QEventLoop loop;
    QTimer ticking;
    int ticks = 0;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        if (++ticks == 5)
            loop.quit();
    });
    ticking.start(10);
    loop.exec();
    EXPECT_FALSE(flood.finished()) << "the timer waited for the flood to end";
}
