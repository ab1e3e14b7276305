#pragma once

#include "core/store/ResolvedVariable.h"
#include "core/tool/AgentDetection.h"
#include "core/tool/MaskPattern.h"
#include "core/tool/OutputGate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// How a masked run's output is captured.
struct CapturePlan {
    using GateFactory = std::function<std::unique_ptr<OutputGate>()>;

    // Absent: the stream is not captured.
    GateFactory stdoutGate;
    GateFactory stderrGate;
    // Both destinations are the same file; one pipe then carries both of the child's streams.
    bool combined = false;
    double drainDeadline = 10.0;
    double deliveryDeadline = 10.0;
    // Runs exactly once, as soon as no captured output can arrive any more.
    std::function<void()> cleanup = [] {};
    bool captureTerminals = false;
    int stdoutFD = 1;
    int stderrFD = 2;
    // Written before any captured output of the notice destination, each on a line of its own.
    std::vector<std::string> notices;
    // Written at the end when at least one value was actually replaced.
    std::optional<std::string> concealedNotice;
    // How long the notices may take once everything else is delivered, and how long a writer
    // that is given up gets to end.
    double noticeDeadline = 1.0;
    double writerGrace = 2.0;
    // Whether the command gets SIGPIPE at its default disposition. Absent: exactly when this
    // process did not ignore SIGPIPE before the capture did.
    std::optional<bool> defaultPipeSignal;
};

struct CaptureDescriptors {
    int standardInput = 0;
    int standardOutput = 1;
    int standardError = 2;
};

// The masking decision: a plan when the output is to be captured, else none (run directly).
std::optional<CapturePlan> makeCapturePlan(const std::vector<ResolvedVariable>& variables,
                                           bool noMask,
                                           const AgentDetection::Environment& environment,
                                           CaptureDescriptors descriptors = {});

// A fresh gate over the current pattern list, as the plan's gate factories make them.
std::unique_ptr<OutputGate>
makeGate(OutputGate::Role role, const std::shared_ptr<const std::vector<MaskPattern>>& patterns,
         bool stdinIsPipe);

} // namespace orrindel
