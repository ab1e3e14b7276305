#pragma once

#include <QString>

#include <filesystem>
#include <functional>

class QDBusConnection;
class QObject;
class QUrl;

namespace orrindel {

// Asks the desktop's file manager to show the file selected
// (org.freedesktop.FileManager1.ShowItems); where no file manager answers, opens its folder.
// Returns at once: the answer is awaited with the event loop running, so a slow or absent file
// manager never holds up the window. When nothing showed the file or opened its folder, `failed`
// runs, while `receiver` is still there.
void showInFileManager(const std::filesystem::path& file, const QObject* receiver,
                       std::function<void()> failed);

// The same over the given bus, opening the folder with openFolder (false: nothing opened it)
// when the call fails.
void showInFileManager(const std::filesystem::path& file, const QDBusConnection& bus,
                       std::function<bool(const QUrl& folder)> openFolder, const QObject* receiver,
                       std::function<void()> failed);

// What a window says when nothing showed the file.
QString noFileManagerText();

} // namespace orrindel
