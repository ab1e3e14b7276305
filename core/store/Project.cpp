/*
 * Holds the two sets of refused project names, each built once on first use, and orders project
 * names for listing with "shared" in front.
 */
#include "core/store/Project.h"

#include "core/store/StringOrder.h"

#include <algorithm>

namespace orrindel::Project {

const std::set<std::string>& reservedNames() {
    static const std::set<std::string> names{"list", "help", "completion"};
    return names;
}

const std::set<std::string>& reservedNewNames() {
    static const std::set<std::string> names{"list", "help", "completion", "import", "export"};
    return names;
}

std::vector<std::string> listOrder(const std::vector<std::string>& names) {
    // The set's comparator both sorts and drops repeats, so names that NameLess treats as equal
    // collapse into one.
    std::set<std::string, NameLess> distinct(names.begin(), names.end());
    std::vector<std::string> result{std::string(shared)};
    for (const auto& name : distinct)
        if (!namesEqual(name, shared))
            result.push_back(name);
    return result;
}

} // namespace orrindel::Project
