// A termination signal the event loop never takes, because the main thread is stuck: the
// application ends anyway, as the signal would have ended it, and gives up the clipboard first,
// as another program on the display sees it. An event loop that takes the signal quits as it
// always has.

#include "app/shell/QuitSignals.h"
#include "app/shell/views/X11ClipboardRelease.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>

namespace orrindel::testing {
namespace {

using namespace std::chrono_literals;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// A client of the display of its own: another program, as this application sees it.
class OtherClient {
  public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}

    bool connected() const { return !xcb_connection_has_error(connection_.get()); }

    xcb_atom_t clipboard() const {
        const char name[] = "CLIPBOARD";
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            x(), xcb_intern_atom(x(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_window_t clipboardOwner() const {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(x(), xcb_get_selection_owner(x(), clipboard()), nullptr));
        return owner ? owner->owner : xcb_window_t(XCB_NONE);
    }

    // Copies something: a window of this client takes the clipboard.
    xcb_window_t takeClipboard() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x())).data;
        const xcb_window_t window = xcb_generate_id(x());
        xcb_create_window(x(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(x(), window, clipboard(), XCB_CURRENT_TIME);
        xcb_flush(x());
        return window;
    }

  private:
    xcb_connection_t* x() const { return connection_.get(); }

    Connection connection_;
};

// Whether a window of this application owns the clipboard, as another client sees it.
bool ownsClipboard(const OtherClient& other) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    const xcb_window_t owner = other.clipboardOwner();
    return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

// The main thread of a death test's child stays away from the event loop; a process still there
// after two minutes never ended.
[[noreturn]] void stayStuck() {
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
    std::_Exit(6);
}

class StuckMainThread : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X display";
        ASSERT_TRUE(other.connected());
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    // Copies a value as the application does, until the display has it as ours. A copy is
    // refused while Qt has yet to hear that another client released the clipboard after Qt's
    // last copy: the events on the way tell it the display's time.
    void copyOurs() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!ownsClipboard(other))
                    QApplication::clipboard()->setText(QStringLiteral("sk-live-4f9a"));
                return ownsClipboard(other);
            },
            30'000));
    }

    OtherClient other;
};

TEST_F(StuckMainThread, TheReleaseGivesUpOurClipboardFromAnotherThread) {
    copyOurs();
    std::function<void()> release = x11ClipboardRelease();
    ASSERT_TRUE(release);
    // The main thread waits meanwhile, as a stuck one would.
    std::thread(release).join();
    EXPECT_EQ(other.clipboardOwner(), xcb_window_t(XCB_NONE));
}

TEST_F(StuckMainThread, TheReleaseLeavesWhatAnotherProgramCopiedSince) {
    copyOurs();
    const xcb_window_t theirs = other.takeClipboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.clipboardOwner() == theirs; }, 30'000));
    std::thread(x11ClipboardRelease()).join();
    EXPECT_EQ(other.clipboardOwner(), theirs);
}

// The main thread never comes back to the event loop after the signal; the process ends by the
// signal once the grace period has passed: a termination, and a logout's hang-up.
TEST_F(StuckMainThread, AStuckApplicationEndsAsTheSignalWouldEndIt) {
    for (int number : {SIGTERM, SIGHUP})
        EXPECT_EXIT(
            {
                QuitSignals quitSignals([] { std::_Exit(3); });
                ::raise(number);
                stayStuck();
            },
            ::testing::KilledBySignal(number), "")
            << "signal " << number;
}

// How long a user waits for a stuck application to end: the five seconds the README promises,
// counted here on their own rather than taken from the code's constant. It must not end sooner
// (the event loop may be in a long step of its own). On a busy machine the watch's wait ends on
// time but its thread may run a little later: a thread ready to run waits for a core some
// milliseconds, and hardly a second at a load of 30. Seven seconds more than promised leave room
// for far worse than that, while a grace of twelve seconds or more (twenty, say) fails.
constexpr auto promised = 5s;
constexpr auto tooLate = 12s;

TEST_F(StuckMainThread, AStuckApplicationEndsFiveSecondsAfterTheSignal) {
    enum Outcome { onTime = 0, tooSoon = 1, late = 2, wrongSignal = 3 };
    EXPECT_EXIT(
        {
            const auto signalled = std::chrono::steady_clock::now();
            QuitSignals quitSignals(
                [] { std::_Exit(wrongSignal); }, {.end = [signalled](int signal) {
                    const auto waited = std::chrono::steady_clock::now() - signalled;
                    if (signal != SIGTERM)
                        std::_Exit(wrongSignal);
                    std::_Exit(waited < promised ? tooSoon : waited < tooLate ? onTime : late);
                }});
            ::raise(SIGTERM);
            const auto until = signalled + tooLate;
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_until(until);
            std::_Exit(late);
        },
        ::testing::ExitedWithCode(onTime), "")
        << "exit 1: ended before " << promised.count() << " s; exit 2: not ended within "
        << tooLate.count() << " s";
}

// What the process does just before it ends: the clipboard is no longer ours.
TEST_F(StuckMainThread, AStuckApplicationGivesUpTheClipboardBeforeItEnds) {
    copyOurs();
    EXPECT_EXIT(
        {
            OtherClient display;
            QuitSignals quitSignals([] { std::_Exit(3); },
                                    {.grace = StuckQuit::kGrace,
                                     .lastWords = x11ClipboardRelease(),
                                     .end = [&display](int signal) {
                                         if (signal != SIGTERM)
                                             std::_Exit(4);
                                         std::_Exit(display.clipboardOwner() == XCB_NONE ? 0 : 5);
                                     }});
            ::raise(SIGTERM);
            stayStuck();
        },
        ::testing::ExitedWithCode(0), "");
}

// The event loop takes the signal: the application quits through its own path, and nothing
// else happens after the grace period.
TEST_F(StuckMainThread, AnEventLoopThatTakesTheSignalQuitsAsBefore) {
    copyOurs();
    bool quit = false;
    std::atomic<bool> ended = false;
    std::atomic<bool> released = false;
    {
        QuitSignals quitSignals([&] { quit = true; }, {.grace = StuckQuit::kGrace,
                                                       .lastWords = [&] { released = true; },
                                                       .end = [&](int) { ended = true; }});
        ::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quit; }, 30'000));
        // Past the grace period, with room to spare: nothing may happen there.
        QTest::qWait(int(StuckQuit::kGrace.count()) + 2000);
    }
    EXPECT_FALSE(ended);
    EXPECT_FALSE(released);
    EXPECT_TRUE(ownsClipboard(other));
}

} // namespace
} // namespace orrindel::testing
