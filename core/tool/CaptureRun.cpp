/*
 * Runs a command with its output passing through masking gates on the way to the real descriptors.
 * run() chooses the streams, setUp() makes pipes, starts the child and then the writers, and
 * runLoop() waits on one epoll queue for output, signals, writer wake-ups and the child's exit.
 * After the exit the loop goes through three timed stages: draining the pipes, delivering what was
 * read, and finishing the notices. finish() undoes the setup on every way out, including
 * exceptions.
 */
#include "core/tool/CaptureRun.h"

#include "core/tool/KeltoError.h"
#include "core/tool/SignalCapture.h"
#include "core/tool/Spawn.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orrindel {
namespace {

constexpr int eventsPerWait = 16;
constexpr int pipeCapacity = 1 << 20;

KeltoError captureError(int error) {
    return KeltoError("can't capture output: " + std::string(std::strerror(error)), 1);
}

// An empty handler, unlike SIG_IGN, lets the signal break off a blocked system call.
void doNothing(int) {}

// No value gives -1, which makes epoll_wait wait without limit. Rounding up turns 0.0004 s into 1
// ms; rounding down would give 0 and make the loop spin until the deadline.
int timeoutMilliseconds(std::optional<double> seconds) {
    if (!seconds)
        return -1;
    double ms = std::ceil(std::max(0.0, *seconds) * 1000.0);
    return static_cast<int>(std::min(ms, 2147483647.0));
}

} // namespace

// Gives "10 s" for 10.0 and "0.5 s" for 0.5. Whole numbers go through an integer because the
// shortest form of a double such as 100000 is "1e+05". The 1e15 bound keeps the cast within range.
std::string formatSeconds(double seconds) {
    std::array<char, 64> text{};
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e15) {
        auto [end, ec] =
            std::to_chars(text.data(), text.data() + text.size(), static_cast<long long>(seconds));
        (void)ec;
        return std::string(text.data(), end) + " s";
    }
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), seconds);
    (void)ec;
    return std::string(text.data(), end) + " s";
}

// Holds references only, so the plan and the signal capture must outlive this object.
CaptureRun::CaptureRun(CapturePlan& plan, SignalCapture& signals)
    : plan_(plan), signals_(signals) {}

// Also runs when setUp throws halfway, which is why each resource is recorded in a member as soon
// as it exists.
CaptureRun::~CaptureRun() {
    finish();
}

int CaptureRun::run(const std::string& path, const std::vector<std::string>& arguments,
                    const Environment& environment, SignalCapture& signals, CapturePlan plan) {
    // The plan's cleanup runs once, whichever way out comes first.
    auto cleanedUp = std::make_shared<bool>(false);
    plan.cleanup = [cleanedUp, original = std::move(plan.cleanup)] {
        // The flag is set before the call, so a cleanup that throws is not run a second time by
        // the catch block.
        if (!*cleanedUp) {
            *cleanedUp = true;
            original();
        }
    };
    auto cleanupOnce = [&] { plan.cleanup(); };
    try {
        // A signal that came before the start means the command isn't run at all. SIGINT, number
        // 2, gives status 130.
        if (auto signal = signals.pendingSignal()) {
            cleanupOnce();
            return 128 + signal->number;
        }
        std::vector<StreamChoice> choices;
        // A terminal is captured only if the plan asks for it; otherwise the child writes to it
        // directly.
        auto capturable = [&](int fd) { return plan.captureTerminals || isatty(fd) != 1; };
        // One pipe serves descriptors 1 and 2 of the child, and either gate factory will do.
        if (plan.combined) {
            auto factory = plan.stdoutGate ? plan.stdoutGate : plan.stderrGate;
            if (factory && capturable(plan.stdoutFD))
                choices.push_back({{1, 2}, factory, plan.stdoutFD});
        } else {
            if (plan.stdoutGate && capturable(plan.stdoutFD))
                choices.push_back({{1}, plan.stdoutGate, plan.stdoutFD});
            if (plan.stderrGate && capturable(plan.stderrFD))
                choices.push_back({{2}, plan.stderrGate, plan.stderrFD});
        }
        int status = 0;
        // Notices need the loop and its writer even when no stream is captured.
        if (choices.empty() && plan.notices.empty()) {
            status = runDirect(path, arguments, environment, signals,
                               plan.defaultPipeSignal.value_or(false));
        } else {
            // Destroyed at the end of this block, so signal handling is given back before run()
            // returns.
            CaptureRun capture(plan, signals);
            status = capture.runLoop(path, arguments, environment, std::move(choices));
        }
        cleanupOnce();
        return status;
    } catch (...) {
        cleanupOnce();
        throw;
    }
}

// The order matters: pipes, spawn, signal changes, wake descriptor, writers, notices, and only
// then the epoll entries for output. A failure to register with epoll isn't fatal; it switches the
// loop to polling.
void CaptureRun::setUp(const std::string& path, const std::vector<std::string>& arguments,
                       const Environment& environment, std::vector<StreamChoice>& choices) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With SIGPIPE ignored, writing to a reader that has gone fails with EPIPE instead of ending
    // this process.
    sigaction(SIGPIPE, &ignore, &previousPipe_);
    pipeChanged_ = true;
    // sa_handler is meaningful only without SA_SIGINFO, so both are checked. The result decides
    // whether the command gets the default SIGPIPE behaviour.
    bool pipeWasIgnored =
        previousPipe_.sa_handler == SIG_IGN && (previousPipe_.sa_flags & SA_SIGINFO) == 0;

    std::vector<int> readEnds;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw captureError(errno);
        // Moves both ends to 3 or above. If this process was started with descriptor 1 closed,
        // pipe2 could return 1, and the child's dup2 onto 1 would then overwrite a pipe end.
        int readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
        // errno is saved now because the close calls below can change it.
        int error = errno;
        int writeEnd = readEnd < 0 ? -1 : fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
        error = writeEnd < 0 ? errno : error;
        close(ends[0]);
        close(ends[1]);
        if (readEnd >= 0) {
            Stream stream;
            stream.fd = readEnd;
            streams_.push_back(std::move(stream));
        }
        if (writeEnd >= 0)
            writeEnds_.push_back(writeEnd);
        if (readEnd < 0 || writeEnd < 0)
            throw captureError(error);
        // Only the read end is non-blocking. The child keeps an ordinary blocking pipe and waits
        // when it is full.
        fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
        // A roomier pipe (1 MiB, the system's usual limit for one pipe) lets a fast child run
        // ahead, and lets each read take a quarter of it instead of waking both sides for every
        // 64 KiB; the default stays when the system refuses.
        fcntl(readEnd, F_SETPIPE_SZ, pipeCapacity);
    }

    int error = posix_spawn_file_actions_init(&fileActions_);
    if (error != 0)
        throw captureError(error);
    fileActionsMade_ = true;
    // All dup2 actions come before the closes, since they need the write ends still open in the
    // child.
    for (std::size_t k = 0; k < choices.size() && error == 0; ++k)
        for (int childFd : choices[k].childFds)
            if (error == 0)
                error = posix_spawn_file_actions_adddup2(&fileActions_, writeEnds_[k], childFd);
    for (const auto& stream : streams_)
        if (error == 0)
            error = posix_spawn_file_actions_addclose(&fileActions_, stream.fd);
    for (int end : writeEnds_)
        if (error == 0)
            error = posix_spawn_file_actions_addclose(&fileActions_, end);
    if (error != 0)
        throw captureError(error);

    foreground_ = runsInForeground();
    // arguments must have at least one element, the command word used in error texts.
    commandWord_ = arguments.front();
    child_ = spawnCommand(path, arguments, environment, foreground_, &fileActions_,
                          plan_.defaultPipeSignal.value_or(!pipeWasIgnored));
    // The parent's copies must go, or the pipes would never report end of file after the child
    // closes its own.
    for (int end : writeEnds_)
        close(end);
    writeEnds_.clear();

    // The flags lack SA_RESTART, so an interrupted call returns EINTR. All this follows the spawn,
    // so the command can't inherit the blocked signal.
    struct sigaction nothing {};
    nothing.sa_handler = doNothing;
    sigemptyset(&nothing.sa_mask);
    sigaction(OutputWriter::interruptSignal, &nothing, &previousInterrupt_);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, OutputWriter::interruptSignal);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask_);
    interruptChanged_ = true;

    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Edge-triggered, so that every wake-up is reported once and the counter never needs
    // reading back.
    epoll_event wakeEvent{.events = EPOLLIN | EPOLLET, .data = {.fd = wakeFd_}};
    if (wakeFd_ < 0 || epoll_ctl(signals_.queue(), EPOLL_CTL_ADD, wakeFd_, &wakeEvent) != 0)
        polling_ = true;

    // streams_[k] belongs to choices[k], because the pipe loop added one stream per choice in
    // order. wakeFd_ is already made, as the writers are given it at their start.
    for (std::size_t k = 0; k < choices.size(); ++k) {
        streams_[k].gate = choices[k].factory();
        streams_[k].writer = writerFor(choices[k].destination);
    }
    // Notices go where stderr goes, or to stdout when both are one file. They share that
    // descriptor's writer, if it has one.
    noticeWriter_ = writerFor(plan_.combined ? plan_.stdoutFD : plan_.stderrFD);
    pendingNotices_ = plan_.notices;
    // Done before any stream is read, so the starting notices come ahead of the command's output.
    flushNotices();

    for (auto& stream : streams_) {
        epoll_event event{.events = EPOLLIN, .data = {.fd = stream.fd}};
        if (epoll_ctl(signals_.queue(), EPOLL_CTL_ADD, stream.fd, &event) != 0)
            polling_ = true;
    }

    // A pidfd becomes readable when the child ends, so the exit arrives through the same queue as
    // everything else. If none can be had, polling with waitpid takes over.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    if (pidFd_ < 0) {
        if (errno == ESRCH)
            exited_ = true;
        else
            polling_ = true;
    } else {
        epoll_event event{.events = EPOLLIN, .data = {.fd = pidFd_}};
        if (epoll_ctl(signals_.queue(), EPOLL_CTL_ADD, pidFd_, &event) != 0)
            polling_ = true;
    }
}

// Keeps one writer per descriptor number, so everything sent to that descriptor goes through a
// single writer.
std::shared_ptr<OutputWriter> CaptureRun::writerFor(int fd) {
    for (const auto& writer : writers_)
        if (writer->fd() == fd)
            return writer;
    auto writer = OutputWriter::start(fd, wakeFd_);
    writers_.push_back(writer);
    return writer;
}

bool CaptureRun::anyOpen() const {
    return std::any_of(streams_.begin(), streams_.end(), [](const Stream& s) { return s.fd >= 0; });
}

// The notice writer is left out because it has to stay open after the rest, for notices about what
// happened to them.
std::vector<std::shared_ptr<OutputWriter>> CaptureRun::otherWriters() const {
    std::vector<std::shared_ptr<OutputWriter>> others;
    for (const auto& writer : writers_)
        if (writer != noticeWriter_)
            others.push_back(writer);
    return others;
}

// While the child runs, a pass just serves events. Once it is reaped, drainUntil, deliverUntil and
// finalUntil mark the stages, and each is set once. One pass can go through several stages, so a
// quiet command ends without waiting for any deadline.
int CaptureRun::runLoop(const std::string& path, const std::vector<std::string>& arguments,
                        const Environment& environment, std::vector<StreamChoice> choices) {
    setUp(path, arguments, environment, choices);
    std::optional<double> drainUntil, deliverUntil, finalUntil;
    while (true) {
        // Polling can reap the child itself and set reaped_ directly. This test then keeps it from
        // being waited for twice.
        if (exited_ && !reaped_) {
            waitStatus_ = waitForExit(child_, commandWord_);
            reaped_ = true;
        }
        if (interruptedBy_)
            return interrupted(*interruptedBy_);
        if (reaped_) {
            // A pipe can stay open after the command has ended, for example while a background
            // process it started holds the write end. The deadline bounds that wait.
            if (anyOpen()) {
                if (!drainUntil)
                    drainUntil = monotonicSeconds() + plan_.drainDeadline;
                if (monotonicSeconds() >= *drainUntil) {
                    for (auto& stream : streams_)
                        if (stream.fd >= 0)
                            closeStream(stream, true, true);
                    noteLoss("kelto: output after the command ended was cut off after " +
                             formatSeconds(plan_.drainDeadline));
                }
            }
            // Entered once, because deliverUntil is set inside. With the streams closed, the gates
            // can tell for certain whether a value was concealed.
            if (!anyOpen() && !deliverUntil) {
                runCleanup();
                bool concealed = std::any_of(streams_.begin(), streams_.end(), [](const auto& s) {
                    return s.gate && s.gate->concealedAny();
                });
                if (plan_.concealedNotice && concealed)
                    pendingNotices_.push_back(*plan_.concealedNotice);
                flushNotices();
                // The other writers are told that nothing more will come; the notice writer stays
                // open for a possible loss message.
                for (const auto& writer : otherWriters())
                    writer->finishInput();
                deliverUntil = monotonicSeconds() + plan_.deliveryDeadline;
            }
            if (deliverUntil && !finalUntil) {
                auto notice = noticeWriter_->status();
                bool noticeDone = notice.pending == 0 || notice.exited;
                if (allExited(otherWriters()) && noticeDone) {
                    checkWriters();
                    closeNoticeWriter();
                    finalUntil = monotonicSeconds() + plan_.noticeDeadline;
                } else if (monotonicSeconds() >= *deliverUntil) {
                    // Tells lost output from lost notices. If only notices are stuck and no stream
                    // uses their writer, no output is reported as discarded.
                    bool noticeCarriesStream =
                        std::any_of(streams_.begin(), streams_.end(),
                                    [&](const Stream& s) { return s.writer == noticeWriter_; });
                    bool undelivered =
                        !allExited(otherWriters()) || (!noticeDone && noticeCarriesStream);
                    for (const auto& writer : otherWriters())
                        if (!writer->status().exited)
                            writer->abandon(plan_.writerGrace);
                    if (!noticeDone)
                        noticeWriter_->abandon(plan_.writerGrace);
                    checkWriters();
                    if (undelivered)
                        noteLoss("kelto: output could not be delivered within " +
                                 formatSeconds(plan_.deliveryDeadline) +
                                 ", the rest was discarded");
                    closeNoticeWriter();
                    finalUntil = monotonicSeconds() + plan_.noticeDeadline;
                }
            }
            if (finalUntil) {
                if (noticeWriter_->status().exited)
                    break;
                // The last limit: if the notice writer still hasn't ended, it is abandoned so that
                // the run can return.
                if (monotonicSeconds() >= *finalUntil) {
                    noticeWriter_->abandon(plan_.writerGrace);
                    break;
                }
            }
        }

        // Gives each undecided gate the chance to release held output after a quiet spell. This
        // comes before the timeout is worked out, so a time that has just run out isn't waited for
        // again.
        for (auto& stream : streams_) {
            if (stream.fd < 0 || stream.paused || stream.hasBacklog() || stream.gate->isDecided())
                continue;
            if (auto out = stream.gate->idleCheck())
                deliver(stream, std::move(*out));
        }

        // Takes the shortest of the waits that apply, or none at all. While polling with 3.2 s
        // left the wait is 0.1 s; with 0.04 s left it is 40 ms.
        std::optional<double> timeout;
        if (polling_)
            timeout = 0.1;
        if (reaped_) {
            // The latest stage reached decides which deadline counts.
            auto deadline = finalUntil ? finalUntil : deliverUntil ? deliverUntil : drainUntil;
            if (deadline) {
                double left = std::max(0.0, *deadline - monotonicSeconds());
                timeout = timeout ? std::min(*timeout, left) : left;
            }
        }
        for (const auto& stream : streams_) {
            if (stream.fd < 0 || stream.paused)
                continue;
            // A backlog raises no epoll event, so the wait must be zero for handleEvents to get to
            // it at once.
            if (stream.hasBacklog()) {
                timeout = 0.0;
            } else if (!stream.gate->isDecided()) {
                if (auto idle = stream.gate->idleTimeRemaining())
                    timeout = timeout ? std::min(*timeout, *idle) : *idle;
            }
        }
        handleEvents(timeoutMilliseconds(timeout));
    }
    // Picks up signals that came during the last pass. The first one decides the status; the rest
    // are only taken off the queue.
    while (auto signal = signals_.pendingSignal())
        if (!interruptedBy_)
            interruptedBy_ = signal->number;
    if (interruptedBy_)
        return interrupted(*interruptedBy_);
    // Lost output changes only a status of 0, to 141 (128 + 13, SIGPIPE) for a broken pipe, else
    // to 1. A command that failed keeps its own status.
    int status = exitStatus(waitStatus_);
    if (status == 0 && lost_)
        status = brokenPipe_ ? 141 : 1;
    return status;
}

void CaptureRun::handleEvents(int timeoutMs) {
    std::array<epoll_event, eventsPerWait> events{};
    int n = epoll_wait(signals_.queue(), events.data(), eventsPerWait, timeoutMs);
    if (n < 0 && errno == EINTR)
        return;
    // The pause keeps a wait that fails at once from spinning the loop. From here on, descriptors
    // are tried without events.
    if (n < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        polling_ = true;
        n = 0;
    }
    // Exits are looked for first, so that a signal in the same batch counts as an interruption of
    // this process and isn't forwarded to a child that has ended.
    for (int k = 0; k < n; ++k) {
        if (pidFd_ >= 0 && events[k].data.fd == pidFd_) {
            exited_ = true;
            // The pidfd stays readable after the exit and would end every later wait immediately.
            epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, pidFd_, nullptr);
        }
    }
    for (int k = 0; k < n; ++k) {
        int fd = events[k].data.fd;
        if (fd == signals_.signalDescriptor()) {
            while (auto signal = signals_.pendingSignal()) {
                if (exited_ || reaped_) {
                    if (!interruptedBy_)
                        interruptedBy_ = signal->number;
                } else {
                    forwardSignal(*signal, child_, foreground_);
                }
            }
        } else if (fd != wakeFd_) {
            for (auto& stream : streams_)
                if (stream.fd == fd)
                    readStream(stream);
        }
    }
    for (auto& stream : streams_)
        if (stream.fd >= 0 && !stream.paused && stream.hasBacklog())
            pump(stream);
    // Without dependable events every open stream is tried. The read ends don't block, so an empty
    // pipe costs only one call.
    if (polling_) {
        for (auto& stream : streams_)
            if (stream.fd >= 0 && !stream.paused)
                readStream(stream);
        if (!exited_ && !reaped_) {
            int status = 0;
            // WNOHANG returns 0 while the child is running, which leaves everything as it is. A
            // real error means its status can't be learned any more, so the run fails.
            pid_t result = waitpid(child_, &status, WNOHANG);
            if (result == child_) {
                waitStatus_ = status;
                reaped_ = true;
            } else if (result < 0 && errno != EINTR) {
                throw KeltoError("lost track of " + commandWord_ + ": " + std::strerror(errno), 1);
            }
        }
    }
    checkWriters();
}

// Ends the run without the timed stages: the streams are closed, the cleanup runs and the writers
// are abandoned with the grace period. SIGTERM, number 15, gives 143.
int CaptureRun::interrupted(int signal) {
    for (auto& stream : streams_)
        if (stream.fd >= 0)
            closeStream(stream, true, false);
    runCleanup();
    for (const auto& writer : writers_)
        writer->abandon(plan_.writerGrace);
    return 128 + signal;
}

// May be called from several paths, because run() has wrapped the plan's cleanup so that only the
// first call acts.
void CaptureRun::runCleanup() {
    plan_.cleanup();
}

// Copes with a setup that stopped anywhere, since each step checks what was actually made. The
// writers are dealt with before the signal handlers, which they may still depend on.
void CaptureRun::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (fileActionsMade_)
        posix_spawn_file_actions_destroy(&fileActions_);
    for (int end : writeEnds_)
        close(end);
    for (auto& stream : streams_) {
        if (stream.fd >= 0) {
            // The queue belongs to the signal capture and outlives this run, so entries are
            // removed before their descriptors are closed.
            epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, stream.fd, nullptr);
            close(stream.fd);
            stream.fd = -1;
        }
    }
    if (pidFd_ >= 0) {
        epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, pidFd_, nullptr);
        close(pidFd_);
    }
    runCleanup();
    bool allEnded = true;
    for (const auto& writer : writers_)
        if (!writer->status().exited)
            allEnded = writer->abandon(plan_.writerGrace) && allEnded;
    // Writers must let go of wakeFd_ before it is closed, or a late wake-up could reach an
    // unrelated descriptor that got the same number.
    for (const auto& writer : writers_)
        writer->detachWake();
    if (wakeFd_ >= 0) {
        epoll_ctl(signals_.queue(), EPOLL_CTL_DEL, wakeFd_, nullptr);
        close(wakeFd_);
    }
    if (interruptChanged_) {
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        // The handler is put back only when all writers have ended; one still running could
        // otherwise meet the signal's earlier action. The thread's mask is restored either way.
        if (allEnded)
            sigaction(OutputWriter::interruptSignal, &previousInterrupt_, nullptr);
    }
    // SIGPIPE likewise stays ignored while a writer may still be writing to a closed reader.
    if (pipeChanged_ && allEnded)
        sigaction(SIGPIPE, &previousPipe_, nullptr);
}

} // namespace orrindel
