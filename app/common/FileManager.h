#pragma once

#include <filesystem>
#include <functional>

class QDBusConnection;
class QUrl;

namespace orrindel {

// Asks the desktop's file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems); where no file manager answers, opens its folder.
// Returns at once: the answer is awaited with the event loop running, so a slow or absent file
// manager never holds up the window.
void showInFileManager(const std::filesystem::path& file);

// The same over the given bus, opening the folder with openFolder when the call fails.
void showInFileManager(const std::filesystem::path& file, const QDBusConnection& bus,
                       std::function<void(const QUrl& folder)> openFolder);

} // namespace orrindel
