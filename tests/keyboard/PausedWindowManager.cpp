#include "tests/keyboard/PausedWindowManager.h"

#include "tests/keyboard/UnreadWrites.h"
#include "tests/keyboard/XDisplay.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// As long as the tests wait for anything the display does.
constexpr auto kGenerous = 30s;
// How long the display has to answer while the window manager is held before the window manager is
// taken to hold it grabbed. An answer takes milliseconds on a busy machine; a later one only costs
// another try.
constexpr auto kAnswers = 1s;

// The process's state letter as the kernel has it ('T': stopped).
char stateOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Waits, without the application's event loop, until the process has stopped: with the window
// manager held, an event the application handled could ask the display something and wait for it.
bool becomesStopped(pid_t process, Clock::time_point deadline) {
    while (!isStopped(process)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits until the display (and any other peer) has read all the process wrote to it; true at once
// when that can't be told.
bool readToTheEnd(pid_t process, Clock::duration within) {
    const auto deadline = Clock::now() + within;
    for (;;) {
        const auto unread = unreadWrites(process);
        if (!unread || *unread == 0)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

// Closes every descriptor but the two; safe in the child of a program with threads.
void keepOnly(int one, int other) {
    const auto low = static_cast<unsigned>(std::min(one, other));
    const auto high = static_cast<unsigned>(std::max(one, other));
    if (low > 0)
        close_range(0, low - 1, 0);
    if (high > low + 1)
        close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0U, 0);
}

} // namespace

pid_t windowManagerProcess() {
    const XConnection x;
    if (!x.get())
        return 0;
    xcb_connection_t* c = x.get();
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> answer(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, x.screen()->root, x.atom("_OPENBOX_PID"),
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!answer || answer->format != 32 || xcb_get_property_value_length(answer.get()) != 4)
        return 0;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(answer.get())));
}

bool isStopped(pid_t process) {
    return stateOf(process) == 'T';
}

PausedWindowManager::PausedWindowManager() : manager_(windowManagerProcess()) {
    if (manager_ <= 0 || !startGuard())
        return;
    paused_ = stopOutsideAGrab();
}

PausedWindowManager::~PausedWindowManager() {
    resume();
}

bool PausedWindowManager::startGuard() {
    int release[2];
    int released[2];
    if (pipe2(release, O_CLOEXEC) != 0)
        return false;
    UniqueFd releaseRead(release[0]);
    UniqueFd releaseWrite(release[1]);
    if (pipe2(released, O_CLOEXEC) != 0)
        return false;
    UniqueFd releasedRead(released[0]);
    UniqueFd releasedWrite(released[1]);
    const pid_t manager = manager_;
    const pid_t starter = _Fork();
    if (starter == 0) {
        // Only what is safe in the child of a program with threads. A session and a parent of its
        // own, so that whatever ends the program with every process it started (a test's time
        // limit) leaves the guard, which holds nothing of the program's but its two ends.
        setsid();
        if (const pid_t guard = _Fork(); guard != 0)
            _exit(guard < 0 ? 1 : 0);
        keepOnly(release[0], released[1]);
        char byte;
        ssize_t got;
        do
            got = read(release[0], &byte, 1);
        while (got > 0 || (got < 0 && errno == EINTR));
        kill(manager, SIGCONT);
        _exit(0);
    }
    if (starter < 0)
        return false;
    releaseRead.reset();
    releasedWrite.reset();
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(starter, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended == starter && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return false;
    release_ = std::move(releaseWrite);
    released_ = std::move(releasedRead);
    return true;
}

bool PausedWindowManager::stopOutsideAGrab() {
    const XConnection x;
    if (!x.get())
        return false;
    const auto deadline = Clock::now() + kGenerous;
    do {
        if (kill(manager_, SIGSTOP) != 0 || !becomesStopped(manager_, deadline))
            return false;
        // Stopped between grabbing the display and letting it go, it would keep every other client
        // waiting, the application and with it the test that is to let it go on: it finishes, and
        // is taken again. A grab it asked for just before it stopped may still be on its way: the
        // display takes a client's requests as it reads them, but on a busy machine it may answer
        // others first, so the look at the display comes once it has read all the window manager
        // wrote.
        if (readToTheEnd(manager_, kAnswers) && answersWithin(x, kAnswers) &&
            answersWithin(x, kAnswers))
            return true;
        kill(manager_, SIGCONT);
        if (!answersWithin(x, kGenerous))
            return false;
    } while (Clock::now() < deadline);
    return false;
}

void PausedWindowManager::resume() {
    if (manager_ > 0)
        kill(manager_, SIGCONT);
    manager_ = 0;
    release_.reset();
    if (released_) {
        // The guard lets it go on too as the pipe closes, and ends: it does so before the next
        // object here stops the window manager, never while that one holds it.
        pollfd gone{released_.get(), POLLIN, 0};
        while (poll(&gone, 1, static_cast<int>(std::chrono::milliseconds(kGenerous).count())) < 0 &&
               errno == EINTR) {
        }
        released_.reset();
    }
    paused_ = false;
}

} // namespace orrindel::testing
