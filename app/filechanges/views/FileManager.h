#pragma once

#include <filesystem>

namespace orrindel {

// Asks the desktop's file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems); where no file manager answers, opens its folder.
void showInFileManager(const std::filesystem::path& file);

} // namespace orrindel
