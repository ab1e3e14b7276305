#pragma once

#include <filesystem>

namespace orrindel {

// The path with every symbolic link along it resolved, as far as the path exists; the part
// that does not exist yet is kept as written.
std::filesystem::path resolvingSymlinks(const std::filesystem::path& path);

} // namespace orrindel
