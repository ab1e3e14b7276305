#include "core/tool/Environment.h"

#include <string_view>

namespace orrindel {

Environment environmentFrom(char* const* entries) {
    Environment environment;
    for (; entries && *entries; ++entries) {
        std::string_view entry(*entries);
        auto equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        environment.emplace(std::string(entry.substr(0, equals)),
                            std::string(entry.substr(equals + 1)));
    }
    return environment;
}

} // namespace orrindel
