#include "core/tool/SecretsTooLarge.h"

#include "core/tool/DisplayName.h"
#include "core/tool/LeftOutNames.h"

#include <algorithm>

namespace orrindel {
namespace {

// The least the kernel takes for the arguments and the environment together, whatever the stack
// limit (ARG_MAX of its headers), less what a script's interpreter line adds to the arguments.
constexpr std::size_t leastEveryKernelTakes = 128 * 1024 - 4096;

std::size_t restSize(const Environment& rest, const std::string& path,
                     const std::vector<std::string>& arguments) {
    std::size_t size = path.size() + 1;
    for (const auto& argument : arguments)
        size += argument.size() + 1 + sizeof(char*);
    for (const auto& [name, value] : rest)
        size += entrySize(name, value);
    return size;
}

} // namespace

std::optional<std::string> secretsTooLarge(const std::string& project, const Environment& secrets,
                                           const Environment& rest, const std::string& path,
                                           const std::vector<std::string>& arguments) {
    if (secrets.empty() || restSize(rest, path, arguments) > leastEveryKernelTakes)
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::string>> bySize;
    for (const auto& [name, value] : secrets)
        bySize.emplace_back(entrySize(name, value), name);
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (const auto& [size, name] : bySize)
        names.push_back(displayName(name));
    return "the secrets of " + escapedText(project) +
           " are too large together for the environment (the largest: " + shortList(names) +
           "; make the largest file secrets in Orrindel)";
}

} // namespace orrindel
