#include "core/tool/LeftOutNames.h"

#include "core/store/NameRule.h"
#include "core/tool/DisplayName.h"

#include <algorithm>

namespace orrindel {
namespace {

constexpr std::size_t namesShown = 3;

} // namespace

std::vector<ResolvedVariable> withValidNames(std::vector<ResolvedVariable> variables,
                                             const std::function<void(std::string_view)>& err) {
    auto invalid =
        std::stable_partition(variables.begin(), variables.end(), [](const ResolvedVariable& v) {
            return NameRule::isValidVariableName(v.name);
        });
    std::vector<std::string> leftOut;
    for (auto it = invalid; it != variables.end(); ++it)
        leftOut.push_back(it->name);
    variables.erase(invalid, variables.end());
    if (!leftOut.empty())
        err(leftOutNotice(leftOut));
    return variables;
}

std::string leftOutNotice(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    std::string list;
    const std::size_t shown = std::min(names.size(), namesShown);
    for (std::size_t k = 0; k < shown; ++k) {
        if (k > 0)
            list += k + 1 == shown && names.size() == shown ? " and " : ", ";
        list += displayName(names[k]);
    }
    if (names.size() > shown)
        list += " and " + std::to_string(names.size() - shown) + " more";
    if (names.size() == 1)
        return "kelto: left out 1 secret whose name isn't a valid variable name (" + list +
               "); Orrindel shows it.\n";
    return "kelto: left out " + std::to_string(names.size()) +
           " secrets whose names aren't valid variable names (" + list +
           "); Orrindel shows them.\n";
}

} // namespace orrindel
