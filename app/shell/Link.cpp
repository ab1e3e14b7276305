/*
 * Picks the scheme and host out of a link without copying, so the results are valid only as long
 * as the caller's text.
 */
#include "app/shell/Link.h"

namespace orrindel {

std::string_view linkSchemeOf(std::string_view link) {
    auto colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    for (char c : link.substr(0, colon)) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !other)
            return {};
    }
    return link.substr(0, colon);
}

std::string_view linkHostOf(std::string_view link) {
    std::string_view scheme = linkSchemeOf(link);
    if (scheme.empty())
        return {};
    std::string_view rest = link.substr(scheme.size() + 1);
    if (!rest.starts_with("//"))
        return {};
    rest.remove_prefix(2);
    return rest.substr(0, rest.find_first_of("/?#"));
}

} // namespace orrindel
