#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel::Project {

// The project whose secrets every project sees; it always exists.
inline constexpr std::string_view shared = "shared";
// The account of the item that holds a project's settings and lets it exist without secrets.
inline constexpr std::string_view markerAccount = "__project__";

// Names no project may have: they are commands of the tool.
const std::set<std::string>& reservedNames();
// Also refused for a new project and as an import target.
const std::set<std::string>& reservedNewNames();

// "shared" first, then every other distinct name once, ascending.
std::vector<std::string> listOrder(const std::vector<std::string>& names);

} // namespace orrindel::Project
