/*
 * Turns the masking decision into a CapturePlan that says which streams to capture, how to build
 * their gates and which notices to print. makeCapturePlan classifies the descriptors, builds
 * patterns from the variables only if a stream is to be masked, and returns nothing when there is
 * neither a pattern nor a notice. Gates are not built here: the plan holds factories, which the
 * capture calls later.
 */
#include "core/tool/CapturePlan.h"

#include "core/tool/MaskPatterns.h"

#include <set>

namespace orrindel {
namespace {

using Destination = AgentDetection::Destination;

std::string cannotTell(std::string_view stream) {
    return "kelto: can't tell where " + std::string(stream) + " goes, so it isn't masked.";
}

} // namespace

// Dereferences patterns, so it must not be null. It hands the list itself to the masker, unlike
// the plan's factories, which pass a shared automaton.
std::unique_ptr<OutputGate>
makeGate(OutputGate::Role role, const std::shared_ptr<const std::vector<MaskPattern>>& patterns,
         bool stdinIsPipe) {
    StreamMasker masker(*patterns, StreamMasker::defaultDenseBudget);
    return std::make_unique<OutputGate>(role, std::move(masker), stdinIsPipe);
}

std::optional<CapturePlan> makeCapturePlan(const std::vector<ResolvedVariable>& variables,
                                           bool noMask,
                                           const AgentDetection::Environment& environment,
                                           CaptureDescriptors descriptors) {
    if (!AgentDetection::shouldMask(environment, noMask))
        return std::nullopt;
    Destination out = AgentDetection::destination(descriptors.standardOutput);
    Destination err = AgentDetection::destination(descriptors.standardError);
    std::vector<std::string> notices;
    // These destinations are never masked, so the user is told that output there goes out as it
    // is.
    if (out == Destination::other || out == Destination::closed)
        notices.push_back(cannotTell("stdout"));
    if (err == Destination::other || err == Destination::closed)
        notices.push_back(cannotTell("stderr"));

    MaskedStreams masked = maskedStreams(environment, noMask, out, err);
    auto patterns = std::make_shared<std::vector<MaskPattern>>();
    if (masked.standardOutput || masked.standardError) {
        auto built = MaskPatterns::build(variables);
        *patterns = std::move(built.patterns);
        // A variable can bring several notes; only the first for each name becomes a notice.
        std::set<std::string> noted;
        for (const auto& note : built.notes) {
            if (!noted.insert(note.name).second)
                continue;
            notices.push_back("kelto: " + note.name + " is too large to mask fully (" +
                              note.reason + "), so parts of it can show in output.");
        }
    }
    // With stderr closed there is nowhere to write notices, so they mustn't be the reason for a
    // plan.
    if (err == Destination::closed)
        notices.clear();
    // Notices alone still make a plan. It then has no gates, and serves only to get them printed.
    if (patterns->empty() && notices.empty())
        return std::nullopt;

    Destination in = AgentDetection::destination(descriptors.standardInput);
    bool stdinIsPipe = in == Destination::pipe || in == Destination::socket;
    CapturePlan plan;
    // With both streams on one file, a single pipe keeps the child's own write order, which two
    // pipes would lose.
    plan.combined = sameFile(descriptors.standardOutput, descriptors.standardError);
    std::shared_ptr<const std::vector<MaskPattern>> shared = patterns;
    // Both streams' maskers read the same automaton, built when the first gate is made.
    auto automaton = std::make_shared<std::shared_ptr<const StreamMasker::Automaton>>();
    // The automaton sits behind a second pointer because each returned lambda is a copy: all
    // copies must see the one slot that the first call fills. The slot has no lock, so gates have
    // to be made on one thread.
    auto factory = [shared, automaton, stdinIsPipe](OutputGate::Role role) {
        return [shared, automaton, stdinIsPipe, role] {
            if (!*automaton)
                *automaton =
                    StreamMasker::Automaton::build(*shared, StreamMasker::defaultDenseBudget);
            return std::make_unique<OutputGate>(role, StreamMasker(*automaton), stdinIsPipe);
        };
    };
    if (!patterns->empty()) {
        // When combined, either factory makes a gate of the combined role, so the capture can take
        // whichever is set.
        if (masked.standardOutput)
            plan.stdoutGate = factory(plan.combined ? OutputGate::Role::combined
                                                    : OutputGate::Role::standardOutput);
        if (masked.standardError)
            plan.stderrGate = factory(plan.combined ? OutputGate::Role::combined
                                                    : OutputGate::Role::standardError);
    }
    plan.captureTerminals = AgentDetection::maskForced(environment);
    // The variable that caused the masking is named, so a reader can tell why values are missing.
    if (auto why = AgentDetection::reason(environment))
        plan.concealedNotice = "kelto: concealed secret values in this output (" + *why +
                               "). Use --no-mask for raw output.";
    plan.stdoutFD = descriptors.standardOutput;
    plan.stderrFD = descriptors.standardError;
    plan.notices = std::move(notices);
    return plan;
}

} // namespace orrindel
