/*
 * Climbs from the folder towards the root and stops below the first parent that is on another
 * device or that stat can't read.
 */
#include "core/files/MountTop.h"

#include <sys/stat.h>

namespace orrindel {

std::filesystem::path mountTopOf(const std::filesystem::path& folder) {
    std::error_code ec;
    // Links are resolved first, so that each parent_path is the real parent.
    auto path = std::filesystem::canonical(folder, ec);
    struct stat here {};
    if (ec || ::stat(path.c_str(), &here) != 0)
        return {};
    while (path != path.root_path()) {
        auto parent = path.parent_path();
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev)
            break;
        path = std::move(parent);
    }
    return path;
}

} // namespace orrindel
