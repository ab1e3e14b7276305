#include "core/tool/ShellQuoting.h"

namespace orrindel {

std::string singleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string shellQuoted(std::string_view text) {
    static constexpr std::string_view safe =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+@%,:~";
    if (!text.empty() && !text.starts_with('~') &&
        text.find_first_not_of(safe) == std::string_view::npos)
        return std::string(text);
    return singleQuoted(text);
}

} // namespace orrindel
