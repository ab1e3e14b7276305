#pragma once

#include <filesystem>
#include <string>

namespace orrindel {

// A path as messages show it: "~/…" when it lies inside `home`, else in full, escaped as any text
// from outside is shown (shownText). The home folder itself, and a sibling whose name merely
// extends the home folder's name, stay in full. Only for showing, never a path to open.
std::string displayPathInHome(const std::filesystem::path& file, const std::filesystem::path& home);

// The same against the account's own home folder, for views.
std::string displayPath(const std::filesystem::path& file);

// The account's home folder from the password database, else $HOME.
std::filesystem::path accountHome();

} // namespace orrindel
