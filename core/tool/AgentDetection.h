#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// The environment rules that turn masking on or off, and what an output descriptor leads to.
struct AgentDetection {
    using Environment = std::map<std::string, std::string>;

    enum class Destination { terminal, file, nullDevice, pipe, socket, other, closed };

    static constexpr std::array<std::string_view, 3> agentVariables = {"CLAUDECODE", "CODEX_CI",
                                                                       "CODEX_THREAD_ID"};

    static bool shouldMask(const Environment& environment, bool noMask);
    static Destination destination(int fd);
    static std::optional<std::string> reason(const Environment& environment);
    static bool isRedirected(Destination destination);
    // ORRINDEL_MASK is exactly "1": mask, terminals included.
    static bool maskForced(const Environment& environment);
};

struct MaskedStreams {
    bool standardOutput = false;
    bool standardError = false;
    friend bool operator==(const MaskedStreams&, const MaskedStreams&) = default;
};

MaskedStreams maskedStreams(const AgentDetection::Environment& environment, bool noMask,
                            AgentDetection::Destination standardOutput,
                            AgentDetection::Destination standardError);

// Both descriptors refer to the same file (device and inode).
bool sameFile(int a, int b);

} // namespace orrindel
