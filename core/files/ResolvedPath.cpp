/*
 * Makes a path absolute and resolves its symbolic links, or returns it unchanged on error.
 */
#include "core/files/ResolvedPath.h"

namespace orrindel {

std::filesystem::path resolvingSymlinks(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    if (error)
        return path;
    return resolved;
}

} // namespace orrindel
