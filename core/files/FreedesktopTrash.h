#pragma once

#include "core/store/Date.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orrindel {

// Why a file could not be moved to the Trash; the text is the user's sentence.
class MoveToTrashError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user's home Trash as desktops on Linux share it: the file moves into Trash/files under the
// data folder and a .trashinfo in Trash/info records where it came from and when. The move is a
// rename, so a file on another drive than the Trash is refused rather than copied. An info file
// appears only complete; one that a move cut short left without its item goes with the next move.
class FreedesktopTrash {
  public:
    explicit FreedesktopTrash(std::filesystem::path dataHome, Clock clock = Date::now);

    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; either may be null.
    static std::filesystem::path dataHome(const char* xdgDataHome, const char* home);

    const std::filesystem::path& folder() const { return trash_; }

    // Returns the path the file has in the Trash. It is recorded as coming from `cameFrom` when
    // given (a file that was just given a hidden name in place of its own). Throws
    // MoveToTrashError.
    std::filesystem::path moveToTrash(const std::filesystem::path& file,
                                      const std::filesystem::path& cameFrom = {}) const;

  private:
    std::filesystem::path trash_;
    Clock clock_;
};

} // namespace orrindel
