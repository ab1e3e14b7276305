#pragma once

#include <string_view>

namespace orrindel {

// The executable is the command-line tool exactly when the last component of the name it was
// started under is "kelto"; any other name, also one differing only in case, is the application.
inline bool startsTheTool(std::string_view firstArgument) {
    if (auto slash = firstArgument.rfind('/'); slash != std::string_view::npos)
        firstArgument.remove_prefix(slash + 1);
    return firstArgument == "kelto";
}

} // namespace orrindel
