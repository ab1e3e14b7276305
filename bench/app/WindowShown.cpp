/*
 * Starts a program and measures how long it takes to map a window, to set a title and to write a
 * line. timeWindowShown selects events on the root window before it spawns the program, then
 * loops, passing X events to Watch::handle and output to Watch::heard until Watch::done or the
 * deadline. The times are read from this process's steady clock when an event or line is handled,
 * not from the server's timestamps.
 */
#include "bench/app/WindowShown.h"

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orrindel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// xcb_connect returns an object even when it fails, so the destructor disconnects in either case
// and the caller tests for the error. A copy would disconnect twice.
struct Connection {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(x); }
};

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Creates the atom when the server doesn't know the name yet, and waits for the reply.
xcb_atom_t atom(xcb_connection_t* x, const char* name) {
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads at most 4096 bytes, as the length of 1024 counts 32-bit units. Any type is accepted, so
// both old and UTF-8 titles pass; a missing property has format 0 and gives an empty string.
std::string textProperty(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property) {
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
}

// The window that the window manager checks in with on the root window, when there is one.
std::optional<xcb_window_t> windowManagerWindow(xcb_connection_t* x, xcb_window_t root) {
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x,
                               xcb_get_property(x, 0, root, atom(x, "_NET_SUPPORTING_WM_CHECK"),
                                                XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Ends the program: asked first, then forced after ten seconds.
void end(pid_t pid) {
    kill(pid, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    // 0 means that the program still runs. The call also reaps it, so this must run only for a
    // child that hasn't been waited for yet.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Follows the top-level windows of the one program on the display: those it maps and their
// titles. Its windows are told from the window manager's (and this connection's) by the client
// part of their identifiers, which holds also once a window is gone: a program that quits as soon
// as it painted may have no window left by the time its events are read.
class Watch {
  public:
    // Keeps a reference to `run`, which must outlive the watch. The client mask is the inverse of
    // the bits a client may choose: with a resource mask of 0x1fffff, window 0x0460000a belongs to
    // client 0x04600000. clientMask_ must stay declared before ownClient_, which is computed from
    // it.
    Watch(xcb_connection_t* x, xcb_window_t root, const WindowRun& run)
        : x_(x), run_(run), netNameAtom_(atom(x, "_NET_WM_NAME")),
          clientMask_(~xcb_get_setup(x)->resource_id_mask),
          ownClient_(xcb_generate_id(x) & clientMask_) {
        if (auto manager = windowManagerWindow(x, root))
            managerClient_ = *manager & clientMask_;
    }

    // Must come before the first event or output is handled, since elapsed times are counted from
    // here.
    void start(Clock::time_point started) { started_ = started; }

    // A mapped window is required even when the title or line has already come.
    bool done() const {
        return times_ && (run_.awaitedTitle.empty() || times_->titledMs) &&
               (run_.awaitedLine.empty() || saidMs_);
    }
    // The line may be written before a window is mapped, so its time is kept apart and joined in
    // here.
    std::optional<WindowTimes> times() const {
        auto times = times_;
        if (times)
            times->saidMs = saidMs_;
        return times;
    }

    // What the program wrote on its output since the last call.
    void heard(std::string_view output) {
        if (run_.awaitedLine.empty() || saidMs_)
            return;
        // Text is collected because a line can be split between reads: "pain" and then "ted\n"
        // still match "painted". Only a whole line ended by a newline is compared.
        heard_ += output;
        for (std::size_t start = 0, end; (end = heard_.find('\n', start)) != std::string::npos;
             start = end + 1)
            if (std::string_view(heard_).substr(start, end - start) == run_.awaitedLine) {
                saidMs_ = elapsedMs();
                return;
            }
    }

    void handle(xcb_generic_event_t* event) {
        // The top bit only marks events sent by another client, so it is masked off.
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Such windows, typically menus and tooltips, bypass the window manager and don't
            // count.
            if (created->override_redirect)
                return;
            // The root's selection doesn't report property changes of its children. Selecting on
            // the window itself also keeps its map events coming after a window manager has moved
            // it into a frame.
            uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(x_, created->window, XCB_CW_EVENT_MASK, &mask);
            followed_.insert(created->window);
            // It may have been mapped or named before it was followed.
            ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, created->window),
                                                nullptr),
                &std::free);
            // There is no reply when the window is already gone; its map event may still be in the
            // queue.
            if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
                mapped(created->window);
            titled(created->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect && followed_.count(map->window))
                mapped(map->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->atom == XCB_ATOM_WM_NAME || property->atom == netNameAtom_)
                titled(property->window);
            break;
        }
        default:
            break;
        }
    }

  private:
    double elapsedMs() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    }
    bool ours(xcb_window_t window) const {
        auto client = window & clientMask_;
        return client != ownClient_ && client != managerClient_;
    }

    // Only the first window counts, so a map reported through both the root and the window does no
    // harm. A title found earlier is carried over: titled at 80 ms and mapped at 95, both times
    // are kept.
    void mapped(xcb_window_t window) {
        if (!times_ && ours(window))
            times_ = WindowTimes{.mappedMs = elapsedMs(), .titledMs = titledMs_};
    }
    void titled(xcb_window_t window) {
        if (run_.awaitedTitle.empty() || titledMs_ || !ours(window))
            return;
        // The UTF-8 title is tried first, then the older property, for programs that set only that
        // one.
        for (xcb_atom_t name : {netNameAtom_, xcb_atom_t(XCB_ATOM_WM_NAME)})
            if (textProperty(x_, window, name).find(run_.awaitedTitle) != std::string::npos) {
                titledMs_ = elapsedMs();
                break;
            }
        if (times_ && titledMs_)
            times_->titledMs = titledMs_;
    }

    xcb_connection_t* x_;
    const WindowRun& run_;
    xcb_atom_t netNameAtom_;
    uint32_t clientMask_;
    uint32_t ownClient_;
    // Empty without a window manager, and then ours() excludes only this connection, as an empty
    // optional differs from every number.
    std::optional<uint32_t> managerClient_;
    Clock::time_point started_;
    std::set<xcb_window_t> followed_;
    std::optional<WindowTimes> times_;
    std::optional<double> titledMs_;
    std::string heard_;
    std::optional<double> saidMs_;
};

// Owns the descriptor, with -1 for none; a copy would close it twice.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

std::optional<WindowTimes> timeWindowShown(const WindowRun& run) {
    Connection connection;
    xcb_connection_t* x = connection.x;
    if (xcb_connection_has_error(x))
        return std::nullopt;
    // The root of the first screen; windows on other screens aren't followed.
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    Watch watch(x, root, run);
    // The server has the selection before the program starts.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return std::nullopt;
    int output[2] = {-1, -1};
    if (!run.awaitedLine.empty() && pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return std::nullopt;
    }
    Descriptor said{output[0]};
    // The loop reads until nothing is left, and a blocking read would keep it from the X events.
    if (said.fd >= 0)
        fcntl(said.fd, F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    if (output[1] >= 0)
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = run.arguments;
    std::vector<char*> argv;
    for (auto& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Taken before the spawn, so that creating and loading the process count too.
    auto started = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // While this copy of the write end is open, reading would never report the end of the output.
    if (output[1] >= 0)
        close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        return std::nullopt;
    }
    (void)!write(input[1], run.input.data(), run.input.size());
    close(input[1]);
    watch.start(started);

    auto deadline = started + std::chrono::seconds(60);
    // poll ignores a negative descriptor, so the second entry may be unused.
    pollfd descriptors[2] = {{xcb_get_file_descriptor(x), POLLIN, 0}, {said.fd, POLLIN, 0}};
    bool ended = false;
    while (!watch.done() && !xcb_connection_has_error(x) && Clock::now() < deadline) {
        // Drained before poll, because waiting for replies in handle can already have moved events
        // from the socket into xcb's queue, where poll doesn't see them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            watch.handle(event);
            std::free(event);
        }
        char buffer[256];
        ssize_t length = 0;
        while (said.fd >= 0 && (length = read(said.fd, buffer, sizeof buffer)) > 0)
            watch.heard(std::string_view(buffer, static_cast<std::size_t>(length)));
        // 0 means that all writers have closed; -1 usually means only that nothing is there yet.
        if (said.fd >= 0 && length == 0) {
            close(said.fd); // the end of its output
            said.fd = descriptors[1].fd = -1;
        }
        // After the program's exit the loop makes one more pass up to here, to take in the last
        // events and output.
        if (watch.done() || ended)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // It has sent all it will: what the server still holds is read once more.
            ended = true;
            std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
            continue;
        }
        // The timeout bounds how late an exit or the deadline is noticed when neither descriptor
        // wakes the loop.
        poll(descriptors, 2, 100);
    }
    // A program that ended by itself has been reaped above, and its pid may no longer be used.
    if (!ended)
        end(pid);
    // A window without its awaited title or line gives nothing, rather than partial times.
    return watch.done() ? watch.times() : std::nullopt;
}

} // namespace orrindel::bench
