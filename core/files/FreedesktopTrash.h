#pragma once

#include "core/files/MoveToTrashError.h"
#include "core/store/Date.h"

#include <filesystem>
#include <functional>
#include <string>

namespace orrindel {

// The Trash as desktops on Linux share it: the file moves into a trash folder's files folder and
// a .trashinfo in its info folder records where it came from and when. A file on the drive of the
// user's home Trash (Trash under the data folder) goes there; a file on another drive goes to the
// user's trash in the top directory of that drive, as file managers do. The move is a rename,
// never a copy. An info file appears only complete; one that a move cut short left without its
// item goes with the next move into that trash.
class FreedesktopTrash {
  public:
    // The top directory of the mounted file system that holds a folder.
    using MountTop = std::function<std::filesystem::path(const std::filesystem::path& folder)>;

    explicit FreedesktopTrash(std::filesystem::path dataHome, Clock clock = Date::now,
                              MountTop mountTop = {});

    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; either may be null.
    static std::filesystem::path dataHome(const char* xdgDataHome, const char* home);

    // The home Trash.
    const std::filesystem::path& folder() const { return trash_; }

    // Returns the path the file has in the Trash. It is recorded as coming from `cameFrom` when
    // given (a file that was just given a hidden name in place of its own). Throws
    // MoveToTrashError.
    std::filesystem::path moveToTrash(const std::filesystem::path& file,
                                      const std::filesystem::path& cameFrom = {}) const;

  private:
    std::filesystem::path trash_;
    Clock clock_;
    MountTop mountTop_;
};

} // namespace orrindel
