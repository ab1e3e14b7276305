#pragma once

#include "core/files/EnvDestination.h"
#include "core/files/EnvWriteError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace orrindel::EnvFileWriter {

// Moves the file at a path to the Trash, recorded as coming from the second path (where it stood
// before a swap put it in a temporary folder), and returns where it is now. Throws an exception
// whose text says why it could not.
using Trash = std::function<std::filesystem::path(const std::filesystem::path& file,
                                                  const std::filesystem::path& cameFrom)>;

// Changes to one write, for tests.
struct Overrides {
    // When set, the answer of the volume test.
    std::optional<bool> volumeCapability;
    // Runs just before the new file takes its name.
    std::function<void()> beforeCommit;
    // When false, the file system is taken to refuse an unnamed new file.
    std::optional<bool> unnamedTemporary;
    // When false, the file system is taken to refuse swapping two names.
    std::optional<bool> exchange;
};

// Checks the chosen file and records the folder and what is at the name now. Throws
// EnvWriteError.
EnvDestination destination(const std::filesystem::path& file, const Overrides& overrides = {});

// Writes the text (UTF-8) at the destination through a file that has no name, or its own name in
// a temporary folder beside it (which the ignore patterns that cover the file cover too), until
// it is complete, and never replaces a file it did not see, refusing when the folder or
// the file at the name is no longer what the preview showed. With replace, the new file and the
// file the preview showed swap names and the old one goes to the Trash; where the file system
// can't swap, the old one goes to the Trash first. What a write in the folder that was cut short
// left behind is cleared first: a file that may be a replaced one goes to the Trash, an
// unfinished new one is removed. The new file gets the mode whatever the umask. Returns the
// written file's path. Throws EnvWriteError.
std::filesystem::path write(std::string_view text, const EnvDestination& destination, bool replace,
                            mode_t mode, const Trash& trash, const Overrides& overrides = {});

} // namespace orrindel::EnvFileWriter
