#include "app/common/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <system_error>

namespace orrindel {
namespace {

bool isFolder(const std::filesystem::path& path) {
    std::error_code failed;
    return std::filesystem::is_directory(path, failed);
}

// `path` itself when it is a folder, else the nearest folder above it below the root. A relative
// path has none: the dialog would take it from the working folder.
std::optional<std::filesystem::path> existingFolderAt(const std::filesystem::path& path) {
    if (!path.is_absolute())
        return std::nullopt;
    if (isFolder(path))
        return path;
    for (auto folder = path.lexically_normal().parent_path(); folder.has_relative_path();
         folder = folder.parent_path())
        if (isFolder(folder))
            return folder;
    return std::nullopt;
}

QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

QString FileDialogFolder::start(const std::filesystem::path& asked) const {
    if (auto folder = existingFolderAt(asked))
        return text(*folder);
    if (!last_.isEmpty() && isFolder(last_.toStdString()))
        return last_;
    const std::filesystem::path home = QDir::homePath().toStdString();
    if (auto folder = existingFolderAt(home))
        return text(*folder);
    return QDir::rootPath();
}

void FileDialogFolder::remember(const QString& chosen, bool isFolder) {
    if (chosen.isEmpty())
        return;
    last_ = isFolder ? chosen : QFileInfo(chosen).absolutePath();
}

} // namespace orrindel
