/*
 * Converts setup kinds to their stored names and back.
 */
#include "app/onboarding/SetupKind.h"

namespace orrindel {

std::string_view rawValue(SetupKind kind) {
    switch (kind) {
    case SetupKind::firstComputer:
        return "firstMac";
    case SetupKind::additionalComputer:
        return "additionalMac";
    }
    return {};
}

// Reads only the kinds listed in the loop, so a new kind must be added here as well as in
// rawValue.
std::optional<SetupKind> setupKindFromRaw(std::string_view text) {
    for (SetupKind kind : {SetupKind::firstComputer, SetupKind::additionalComputer})
        if (text == rawValue(kind))
            return kind;
    return std::nullopt;
}

} // namespace orrindel
