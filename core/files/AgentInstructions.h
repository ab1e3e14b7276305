#pragma once

#include "core/files/FileEditPlan.h"
#include "core/files/MarkedBlock.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace orrindel {

// Whether an agent's instruction file holds Orrindel's section, and whether it is current.
struct AgentInstructionStatus {
    struct Unreadable {
        std::string reason;
        friend bool operator==(const Unreadable&, const Unreadable&) = default;
    };
    struct Current {
        friend bool operator==(const Current&, const Current&) = default;
    };
    struct Outdated {
        friend bool operator==(const Outdated&, const Outdated&) = default;
    };
    struct Missing {
        friend bool operator==(const Missing&, const Missing&) = default;
    };

    std::variant<Unreadable, Current, Outdated, Missing> value;

    friend bool operator==(const AgentInstructionStatus&, const AgentInstructionStatus&) = default;
};

namespace AgentInstructions {

struct Agent {
    std::string name;
    std::filesystem::path file;
    friend bool operator==(const Agent&, const Agent&) = default;
};

inline constexpr const char* startMarker = "<!-- orrindel:start -->";
inline constexpr const char* endMarker = "<!-- orrindel:end -->";
inline constexpr const char* historyAction = "Added Orrindel instructions for agents";

const MarkedBlock::Markers& markers();
// The whole marked section, start and end marker lines included, no final line break.
const std::string& section();
// A request an agent can follow by itself, then the section.
const std::string& setupPrompt();

// The supported agents whose folder exists in `home`, in table order.
std::vector<Agent> agents(const std::filesystem::path& home);
AgentInstructionStatus status(const std::filesystem::path& file);
FileEditPlan plan(const std::filesystem::path& file);

} // namespace AgentInstructions
} // namespace orrindel
