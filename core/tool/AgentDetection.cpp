/*
 * Decides whether output should be masked and which streams that affects. shouldMask settles the
 * question from the environment and the flag, destination classifies a descriptor by asking the
 * kernel, and maskedStreams joins the two: redirected streams are masked, terminals only when
 * masking is forced. reason gives the wording for the notice and follows its own order of checks.
 */
#include "core/tool/AgentDetection.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

bool hasNonEmpty(const AgentDetection::Environment& environment, const std::string& name) {
    auto found = environment.find(name);
    return found != environment.end() && !found->second.empty();
}

} // namespace

bool AgentDetection::maskForced(const Environment& environment) {
    auto found = environment.find("ORRINDEL_MASK");
    return found != environment.end() && found->second == "1";
}

// The first rule that applies wins, and switching off comes first: the flag, then ORRINDEL_NO_MASK
// with any non-empty value, even "0", then ORRINDEL_MASK=1, then the agent variables.
bool AgentDetection::shouldMask(const Environment& environment, bool noMask) {
    if (noMask)
        return false;
    if (hasNonEmpty(environment, "ORRINDEL_NO_MASK"))
        return false;
    if (maskForced(environment))
        return true;
    // Presence is enough here, so an agent variable set to an empty value still turns masking on.
    for (auto name : agentVariables)
        if (environment.contains(std::string(name)))
            return true;
    return false;
}

// Doesn't look at the off switches, so it explains masking only once shouldMask has said yes. An
// agent variable is named in preference to ORRINDEL_MASK when both are set.
std::optional<std::string> AgentDetection::reason(const Environment& environment) {
    for (auto name : agentVariables)
        if (environment.contains(std::string(name)))
            return "agent detected: " + std::string(name);
    if (maskForced(environment))
        return "ORRINDEL_MASK=1 is set";
    return std::nullopt;
}

AgentDetection::Destination AgentDetection::destination(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return Destination::closed;
    // Must come before the character device test, because a terminal is a character device too.
    if (isatty(fd) == 1)
        return Destination::terminal;
    if (S_ISREG(status.st_mode))
        return Destination::file;
    if (S_ISFIFO(status.st_mode))
        return Destination::pipe;
    if (S_ISCHR(status.st_mode)) {
        struct stat null {};
        // Comparing device numbers recognises the null device whatever path it was opened through.
        if (stat("/dev/null", &null) == 0 && null.st_rdev == status.st_rdev)
            return Destination::nullDevice;
        return Destination::other;
    }
    if (S_ISSOCK(status.st_mode)) {
        int type = 0;
        socklen_t length = sizeof type;
        // Only stream sockets count as a redirect; datagram and other types are reported as other.
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM)
            return Destination::socket;
        return Destination::other;
    }
    return Destination::other;
}

bool AgentDetection::isRedirected(Destination destination) {
    return destination == Destination::file || destination == Destination::pipe ||
           destination == Destination::socket;
}

// With stdout on a terminal and stderr on a pipe, an agent variable alone gives {false, true}, and
// ORRINDEL_MASK=1 gives {true, true}.
MaskedStreams maskedStreams(const AgentDetection::Environment& environment, bool noMask,
                            AgentDetection::Destination standardOutput,
                            AgentDetection::Destination standardError) {
    if (!AgentDetection::shouldMask(environment, noMask))
        return {};
    bool terminals = AgentDetection::maskForced(environment);
    auto masked = [&](AgentDetection::Destination d) {
        return AgentDetection::isRedirected(d) ||
               (d == AgentDetection::Destination::terminal && terminals);
    };
    return {masked(standardOutput), masked(standardError)};
}

// False when either descriptor can't be examined, so two closed descriptors don't count as the
// same file.
bool sameFile(int a, int b) {
    struct stat first {
    }, second{};
    if (fstat(a, &first) != 0 || fstat(b, &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace orrindel
