#pragma once

#include "core/platform/UniqueFd.h"

#include <filesystem>
#include <sys/types.h>

namespace orrindel {

// One user's trash folder, opened for a move: its files and info folders, made when missing.
struct TrashFolder {
    std::filesystem::path path;
    // The folder that info paths are written relative to; empty for the home trash, whose info
    // paths are absolute.
    std::filesystem::path topDirectory;
    UniqueFd files;
    UniqueFd info;

    // The user's home trash. Throws MoveToTrashError.
    static TrashFolder home(const std::filesystem::path& folder);

    // The user's trash on the drive whose top directory is `top`: "$top/.Trash/$uid" when
    // "$top/.Trash" is a folder with the sticky bit and not a link, and "$uid" in it is a private
    // folder of the user's or can be made; else "$top/.Trash-$uid", which must be a private folder
    // of the user's and not a link. Private: the user's, writable by neither group nor others,
    // and so are its files and info folders. Folders it makes are private to the user. Throws
    // MoveToTrashError when neither can be used.
    static TrashFolder inTopDirectory(const std::filesystem::path& top, uid_t uid);

    // The path written into an info file for a file that stood at `original`.
    std::filesystem::path infoPath(const std::filesystem::path& original) const;
};

} // namespace orrindel
