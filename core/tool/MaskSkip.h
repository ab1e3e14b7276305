#pragma once

#include "core/store/ResolvedVariable.h"

#include <optional>
#include <string_view>

namespace orrindel {

// Why a variable's value would not be masked in an agent's output, as the listings show it.
enum class MaskSkip { turnedOff, tooShort };

inline std::string_view maskSkipText(MaskSkip skip) {
    return skip == MaskSkip::turnedOff ? "turned off" : "too short";
}

inline std::optional<MaskSkip> maskSkipReason(const ResolvedVariable& variable) {
    const auto& hide = variable.metadata.hideInAgentOutput;
    if (hide && !*hide)
        return MaskSkip::turnedOff;
    std::size_t minimum = hide ? 3 : 6;
    if (variable.value.size() < minimum)
        return MaskSkip::tooShort;
    return std::nullopt;
}

} // namespace orrindel
