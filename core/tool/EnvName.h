#pragma once

#include <string_view>

namespace orrindel {

// ".env", ".env.<name>" or "<name>.env" (not hidden).
inline bool isEnvName(std::string_view name) {
    if (name == ".env")
        return true;
    if (name.starts_with(".env.") && name.size() > 5)
        return true;
    return name.ends_with(".env") && name.size() >= 5 && !name.starts_with('.');
}

} // namespace orrindel
