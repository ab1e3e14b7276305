#include "app/onboarding/SetupKind.h"

namespace orrindel {

std::string_view rawValue(SetupKind kind) {
    switch (kind) {
    case SetupKind::firstMac:
        return "firstMac";
    case SetupKind::additionalMac:
        return "additionalMac";
    }
    return {};
}

std::optional<SetupKind> setupKindFromRaw(std::string_view text) {
    for (SetupKind kind : {SetupKind::firstMac, SetupKind::additionalMac})
        if (text == rawValue(kind))
            return kind;
    return std::nullopt;
}

} // namespace orrindel
