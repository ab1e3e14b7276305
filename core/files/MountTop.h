#pragma once

#include <filesystem>

namespace orrindel {

// The top directory of the mounted file system that holds the folder: the highest folder above it
// on the same device, as desktops find it for a drive's own Trash. Empty when the folder can't be
// looked at.
std::filesystem::path mountTopOf(const std::filesystem::path& folder);

} // namespace orrindel
