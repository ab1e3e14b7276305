/*
 * Puts names and counts into the English wording that sentences are built from; neither function
 * keeps any state.
 */
#include "app/model/ListFormat.h"

namespace orrindel {

std::string conjunctionList(const std::vector<std::string>& names) {
    switch (names.size()) {
    case 0:
        return {};
    case 1:
        return names.front();
    case 2:
        return names[0] + " and " + names[1];
    default:
        break;
    }
    std::string text;
    // Stops one short of the end: A, B, C gives "A, B, " here, and the return adds "and C".
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        text += names[i] + ", ";
    return text + "and " + names.back();
}

std::string secretCountText(long long count) {
    return std::to_string(count) + (count == 1 ? " secret" : " secrets");
}

} // namespace orrindel
