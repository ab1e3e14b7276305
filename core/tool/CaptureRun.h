#pragma once

#include "core/tool/CapturePlan.h"
#include "core/tool/Environment.h"
#include "core/tool/OutputWriter.h"

#include <csignal>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

class SignalCapture;

// A masked run: the child's standard output and standard error go into pipes; one loop on the
// calling thread reads them, passes every stream through its gate and masker, hands the result
// to one writer thread per destination, forwards signals, notices the child's exit, lets output
// still in flight drain and be delivered within the plan's deadlines, and writes the notices.
class CaptureRun {
  public:
    // Returns the exit status. Throws KeltoError: "can't capture output: …" (1), the spawn's
    // "can't start …" (126) and "lost track of …" (1). The plan's cleanup runs exactly once on
    // every way out.
    static int run(const std::string& path, const std::vector<std::string>& arguments,
                   const Environment& environment, SignalCapture& signals, CapturePlan plan);

    ~CaptureRun();
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

  private:
    struct StreamChoice {
        std::vector<int> childFds;
        CapturePlan::GateFactory factory;
        int destination;
    };
    struct Stream {
        int fd = -1;
        std::unique_ptr<OutputGate> gate;
        std::shared_ptr<OutputWriter> writer;
        bool paused = false;
        // Bytes read but not yet passed through the gate: buffer[backlogOffset, backlogEnd).
        // Allocated at the first read and not filled, so that a stream with little output brings
        // little of it into memory.
        std::unique_ptr<char[]> buffer;
        std::size_t backlogOffset = 0;
        std::size_t backlogEnd = 0;
        std::size_t noticesSent = 0;
        bool hasBacklog() const { return backlogOffset < backlogEnd; }
    };

    CaptureRun(CapturePlan& plan, SignalCapture& signals);

    int runLoop(const std::string& path, const std::vector<std::string>& arguments,
                const Environment& environment, std::vector<StreamChoice> choices);
    void setUp(const std::string& path, const std::vector<std::string>& arguments,
               const Environment& environment, std::vector<StreamChoice>& choices);
    std::shared_ptr<OutputWriter> writerFor(int fd);
    void readStream(Stream& stream);
    void pump(Stream& stream);
    void deliver(Stream& stream, std::string bytes);
    void flushNotices();
    void closeStream(Stream& stream, bool discard, bool deliverOutput);
    void noteLoss(const std::string& text);
    void checkWriters();
    void closeNoticeWriter();
    int interrupted(int signal);
    void handleEvents(int timeoutMs);
    void setReadEvents(Stream& stream, bool enabled);
    void runCleanup();
    void finish();
    bool anyOpen() const;
    std::vector<std::shared_ptr<OutputWriter>> otherWriters() const;

    CapturePlan& plan_;
    SignalCapture& signals_;
    std::vector<Stream> streams_;
    std::vector<std::shared_ptr<OutputWriter>> writers_;
    std::shared_ptr<OutputWriter> noticeWriter_;
    bool lost_ = false;
    bool brokenPipe_ = false;
    bool lossNoticed_ = false;
    bool exited_ = false;
    bool reaped_ = false;
    bool polling_ = false;
    int waitStatus_ = 0;
    std::optional<int> interruptedBy_;
    std::vector<std::string> pendingNotices_;
    char lastNoticeDestinationByte_ = '\n';

    pid_t child_ = -1;
    std::string commandWord_;
    bool foreground_ = false;
    int pidFd_ = -1;
    int wakeFd_ = -1;
    std::vector<int> writeEnds_;
    bool fileActionsMade_ = false;
    posix_spawn_file_actions_t fileActions_{};
    struct sigaction previousPipe_ {};
    bool pipeChanged_ = false;
    struct sigaction previousInterrupt_ {};
    sigset_t previousMask_{};
    bool interruptChanged_ = false;
    bool finished_ = false;
};

// A whole number of seconds without a fraction, anything else as the shortest decimal; then " s".
std::string formatSeconds(double seconds);

} // namespace orrindel
