/*
 * A valid variable name comes back unchanged; anything else goes through escapedText.
 */
#include "core/tool/DisplayName.h"

#include "core/store/NameRule.h"

namespace orrindel {

std::string displayName(const std::string& name) {
    if (NameRule::isValidVariableName(name))
        return name;
    return escapedText(name);
}

} // namespace orrindel
