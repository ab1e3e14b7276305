#pragma once

#include "core/store/ResolvedVariable.h"
#include "core/tool/MaskPattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrindel {

// Turns a run's variables into the byte strings the stream masker looks for: every value in
// the encodings a command may print it in, merged across variables.
struct MaskPatterns {
    enum class Skip { turnedOff, tooShort };

    struct Note {
        std::string name;
        std::string reason;
        friend bool operator==(const Note&, const Note&) = default;
    };

    struct Result {
        std::vector<MaskPattern> patterns;
        std::vector<std::pair<std::string, Skip>> skipped;
        std::vector<Note> notes;
    };

    static constexpr std::size_t defaultMinimumLength = 6;
    static constexpr std::size_t optInMinimumLength = 3;
    static constexpr std::size_t longestForm = 65536;
    static constexpr std::size_t totalLimit = 4194304;

    static constexpr std::string_view formTooLong = "a form is longer than 64 KiB";
    static constexpr std::string_view runTooLarge = "the patterns for this run exceed 4 MiB";

    static Result build(const std::vector<ResolvedVariable>& variables);
    static std::optional<Skip> skipReason(const ResolvedVariable& variable);
};

std::string_view toString(MaskPatterns::Skip skip);
std::optional<MaskPatterns::Skip> maskSkipFromString(std::string_view text);

} // namespace orrindel
