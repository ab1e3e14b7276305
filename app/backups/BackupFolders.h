#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// "Orrindel Backups" in the user's documents folder.
std::filesystem::path defaultBackupFolder();

// True when folder lies inside cloudDrive (the cloud folder itself does not count).
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& cloudDrive);

// The message for a backup folder inside a cloud drive that is switched off. There is no cloud
// drive on this platform, so with none given there is never a message.
std::optional<std::string> cloudDriveOffMessage(const std::filesystem::path& folder,
                                                 const std::optional<std::filesystem::path>& drive);

// Whether the cloud drive has uploaded a file; absent here, where there is none.
std::optional<bool> uploadStateOf(const std::filesystem::path& file);

} // namespace orrindel
