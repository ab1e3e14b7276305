#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace orrindel {

// Asks for one file of any kind and calls done with it, or with none when the dialog was
// cancelled or failed. Tests hand in their own.
using FilePicker = std::function<void(
    QWidget* parent, std::function<void(std::optional<std::filesystem::path>)> done)>;

// The desktop's file dialog, window-modal over `parent`.
FilePicker systemFilePicker();

} // namespace orrindel
