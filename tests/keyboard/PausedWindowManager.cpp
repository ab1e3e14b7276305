#include "tests/keyboard/PausedWindowManager.h"

#include "tests/keyboard/Keys.h"
#include "tests/keyboard/XDisplay.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::testing {

namespace {

// The window manager's process, as openbox gives it on the root window; 0 when none says.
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

// The process's state letter as the kernel has it ('T': stopped).
char stateOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

} // namespace

PausedWindowManager::PausedWindowManager() : manager_(windowManagerProcess()) {
    if (manager_ <= 0)
        return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    helper_ = fork();
    if (helper_ == 0) {
        // Only what is safe in the child of a program with threads.
        close(ends[1]);
        char byte;
        while (read(ends[0], &byte, 1) != 0) {
        }
        kill(manager_, SIGCONT);
        _exit(0);
    }
    close(ends[0]);
    if (helper_ < 0) {
        close(ends[1]);
        return;
    }
    pipe_ = ends[1];
    if (kill(manager_, SIGSTOP) != 0)
        return;
    paused_ = eventually([this] { return stateOf(manager_) == 'T'; });
}

PausedWindowManager::~PausedWindowManager() {
    resume();
}

void PausedWindowManager::resume() {
    if (pipe_ >= 0) {
        close(pipe_);
        pipe_ = -1;
    }
    if (helper_ > 0) {
        waitpid(helper_, nullptr, 0);
        helper_ = 0;
    }
    paused_ = false;
}

} // namespace orrindel::testing
