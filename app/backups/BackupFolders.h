#pragma once

#include <filesystem>

namespace orrindel {

// "Orrindel Backups" in the user's documents folder.
std::filesystem::path defaultBackupFolder();

} // namespace orrindel
