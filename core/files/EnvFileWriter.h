#pragma once

#include "core/files/EnvDestination.h"
#include "core/files/EnvWriteError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace orrindel::EnvFileWriter {

// Moves the file at a path to the Trash and returns where it is now. Throws an exception whose
// text says why it could not.
using Trash = std::function<std::filesystem::path(const std::filesystem::path&)>;

// Changes to one write, for tests.
struct Overrides {
    // When set, the answer of the volume test.
    std::optional<bool> volumeCapability;
    // Runs just before the new file takes its name.
    std::function<void()> beforeCommit;
};

// Checks the chosen file and records the folder and what is at the name now. Throws
// EnvWriteError.
EnvDestination destination(const std::filesystem::path& file, const Overrides& overrides = {});

// Writes the text (UTF-8) at the destination through a hidden temporary file and a rename that
// never replaces, refusing when the folder or the file at the name is no longer what the preview
// showed. With replace, the file the preview showed goes to the Trash first. The new file gets
// the mode whatever the umask. Returns the written file's path. Throws EnvWriteError.
std::filesystem::path write(std::string_view text, const EnvDestination& destination, bool replace,
                            mode_t mode, const Trash& trash, const Overrides& overrides = {});

} // namespace orrindel::EnvFileWriter
